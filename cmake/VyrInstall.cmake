# What `cmake --install` lays out under the prefix:
#   bin/veyra                  the program
#   lib/veyra/                 its web-process extension (found from the program's own folder)
#   share/veyra/               the page script (veyra.js, veyra.mjs, the types): an npm package folder
#   include/veyra/, lib/       the kit a service built outside this tree needs: the headers and
#                              static libraries of every layer, and the host program's body
#   lib/cmake/Veyra/           find_package(Veyra): the imported targets Veyra::base, ::platform,
#                              ::host, ::sim, ::media, ::plugins, ::app, ::program (and ::gtk,
#                              ::webextension with the WebKitGTK platform), and veyra_add_app_host
#   lib/pkgconfig/veyra.pc     the service kit (base, platform, host, sim) for pkg-config
#   share/doc/veyra/           the guides (README.md, plugins.md, scenarios.md, testing-apps.md) and the example
#                              service the plugin guide walks through (examples/clipboard-plugin)
set(kit_layers base platform host backends/sim media plugins app)
set(kit_targets vyr_base vyr_platform vyr_host vyr_sim vyr_media vyr_plugins vyr_app vyr_program)
# The libraries the static layers link, found again by the package (prefix, then modules).
set(kit_pkg_modules "EXPAT expat" "SIMDJSON simdjson" "URIPARSER liburiparser" "PCRE2 libpcre2-8" "ICU icu-uc"
                    "SQLITE sqlite3" "TURBOJPEG libturbojpeg" "LIBPNG libpng" "ZLIB zlib" "CAIRO cairo" "LIBEXIF libexif"
                    "LIBWEBP libwebp libwebpdemux")
if(VYR_GTK)
  list(APPEND kit_targets vyr_gtk veyrawebextension)
  list(APPEND kit_pkg_modules "WEBKIT webkit2gtk-4.1 gtk+-3.0 gio-2.0 gio-unix-2.0"
                              "GSTREAMER gstreamer-1.0 gstreamer-video-1.0")
  set_target_properties(veyrawebextension PROPERTIES EXPORT_NAME webextension)
endif()
foreach(layer ${kit_layers})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${layer}/ DESTINATION include/veyra/${layer} FILES_MATCHING PATTERN "*.h")
endforeach()
foreach(target ${kit_targets})
  string(REGEX REPLACE "^vyr_" "" short ${target})
  if(NOT target STREQUAL "veyrawebextension")
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${short})
  endif()
endforeach()
install(TARGETS ${kit_targets} EXPORT VeyraTargets ARCHIVE DESTINATION lib LIBRARY DESTINATION lib/veyra)
install(EXPORT VeyraTargets NAMESPACE Veyra:: DESTINATION lib/cmake/Veyra)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VeyraConfigVersion.cmake COMPATIBILITY SameMinorVersion)
list(JOIN kit_pkg_modules "\" \"" VYR_KIT_PKG_MODULES)
configure_file(${PROJECT_SOURCE_DIR}/cmake/install/VeyraConfig.cmake.in ${CMAKE_BINARY_DIR}/VeyraConfig.cmake @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/VeyraConfig.cmake ${CMAKE_BINARY_DIR}/VeyraConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/install/VeyraAppHost.cmake ${PROJECT_SOURCE_DIR}/cmake/install/app-host-main.cpp.in
        DESTINATION lib/cmake/Veyra)
configure_file(${PROJECT_SOURCE_DIR}/cmake/install/veyra.pc.in ${CMAKE_BINARY_DIR}/veyra.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/veyra.pc DESTINATION lib/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/js/veyra.js ${PROJECT_SOURCE_DIR}/js/veyra.mjs ${PROJECT_SOURCE_DIR}/js/veyra.d.ts
              ${PROJECT_SOURCE_DIR}/js/package.json ${PROJECT_SOURCE_DIR}/js/README.md
        DESTINATION share/veyra)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/js/src/ DESTINATION share/veyra/src FILES_MATCHING PATTERN "*.d.ts")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/js/services/ DESTINATION share/veyra/services FILES_MATCHING PATTERN "*.d.ts")

# The guides the program's help points at, laid out as in the source tree so that their links hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/veyra)
install(FILES ${PROJECT_SOURCE_DIR}/docs/plugins.md ${PROJECT_SOURCE_DIR}/docs/scenarios.md ${PROJECT_SOURCE_DIR}/docs/testing-apps.md
        DESTINATION share/doc/veyra/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/clipboard-plugin DESTINATION share/doc/veyra/examples PATTERN build EXCLUDE)
