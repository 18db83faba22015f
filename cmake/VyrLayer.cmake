# One static library per source folder, with the unit tests that sit beside the sources.
# Sources are globbed so that a new class pair needs no edit here: *.cpp is the library,
# *Test.cpp the folder's test program; *Main.cpp files are program entry points, left to the folder.
function(vyr_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB_RECURSE mains CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Main.cpp)
  if(tests OR mains)
    list(REMOVE_ITEM sources ${tests} ${mains})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include/veyra>)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include/veyra>)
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
