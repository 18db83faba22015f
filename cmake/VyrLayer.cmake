# Each layer sees only the layers it may include. Its include path is a folder of the build
# tree that holds links to those layers' source folders alone, so "app/..." in a host file does
# not build; the layering test (tests/layering) reads the same statements and names every
# crossing include by file and line, test files included.
set(VYR_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-roots)

# The folder through which the headers of `layer` (a folder of src: "host", "backends/sim")
# are found as "<layer>/...".
function(vyr_layer_root out layer)
  set(link ${VYR_LAYER_ROOTS}/${layer}/${layer})
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${link} SYMBOLIC)
  endif()
  set(${out} ${VYR_LAYER_ROOTS}/${layer} PARENT_SCOPE)
endfunction()

# States that `target` builds `layer`, which may include itself and the layers after SEES.
function(vyr_layer_sees target scope layer)
  cmake_parse_arguments(ARG "" "" "SEES" ${ARGN})
  set(roots)
  foreach(seen ${layer} ${ARG_SEES})
    vyr_layer_root(root ${seen})
    list(APPEND roots $<BUILD_INTERFACE:${root}>)
  endforeach()
  # Installed, the kit's headers keep their layer folders under one include folder.
  target_include_directories(${target} ${scope} ${roots} $<INSTALL_INTERFACE:include/veyra>)
  vyr_layer_rule(${layer} SEES ${ARG_SEES})
endfunction()

# States for the layering test alone that `layer` may include the layers after SEES: for the
# folders of one library, which share its include path, and for what a layer sees of them.
# Statements about one layer add up.
function(vyr_layer_rule layer)
  cmake_parse_arguments(ARG "" "" "SEES" ${ARGN})
  list(JOIN ARG_SEES " " seen)
  set_property(GLOBAL APPEND PROPERTY VYR_LAYER_RULES "${layer}: ${seen}")
endfunction()

# One static library per source folder, with the unit tests that sit beside the sources.
# Sources are globbed so that a new class pair needs no edit here: *.cpp is the library,
# *Test.cpp the folder's test program; *Main.cpp files are program entry points, left to the folder.
# LAYER names the folder below src, SEES the layers it may include; tests may also include the
# simulated backend.
function(vyr_layer name)
  cmake_parse_arguments(ARG "" "LAYER" "SEES;DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB_RECURSE mains CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Main.cpp)
  if(tests OR mains)
    list(REMOVE_ITEM sources ${tests} ${mains})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    vyr_layer_sees(${name} PUBLIC ${ARG_LAYER} SEES ${ARG_SEES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    vyr_layer_sees(${name} INTERFACE ${ARG_LAYER} SEES ${ARG_SEES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(tests AND BUILD_TESTING)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest_main GTest::gmock)
    # Each test case runs in its own process, so process-wide state never leaks between cases.
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 30
      PROPERTIES ENVIRONMENT "VYR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
