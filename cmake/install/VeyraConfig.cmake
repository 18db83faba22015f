# find_package(Veyra): the imported targets Veyra::base, Veyra::platform, Veyra::host and
# Veyra::sim (static libraries, C++20), and VEYRA_PAGE_SCRIPT_DIR, the page script's folder.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PkgConfig)
# The libraries the static layers link, as imported targets of the names they were built with.
foreach(module IN ITEMS "EXPAT expat" "SIMDJSON simdjson" "URIPARSER liburiparser" "PCRE2 libpcre2-8"
                        "ICU icu-uc" "CURL libcurl" "SQLITE sqlite3")
  string(REPLACE " " ";" module ${module})
  list(GET module 0 prefix)
  list(GET module 1 name)
  if(NOT TARGET PkgConfig::${prefix})
    pkg_check_modules(${prefix} REQUIRED QUIET IMPORTED_TARGET ${name})
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/VeyraTargets.cmake)
get_filename_component(VEYRA_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(VEYRA_PAGE_SCRIPT_DIR ${VEYRA_PREFIX}/share/veyra)
