# What `cmake --install` lays out under the prefix:
#   bin/veyra                  the program
#   lib/veyra/                 its web-process extension (found from the program's own folder)
#   share/veyra/               the page script (veyra.js, veyra.mjs, the types): an npm package folder
#   include/veyra/, lib/       the kit a service built outside this tree needs: the headers and
#                              libraries of base, platform, host and the simulated platform
#   lib/cmake/Veyra/           find_package(Veyra): the imported targets Veyra::base, ::platform,
#                              ::host and ::sim
#   lib/pkgconfig/veyra.pc     the same kit for pkg-config
set(kit_layers base platform host backends/sim)
set(kit_targets vyr_base vyr_platform vyr_host vyr_sim)
foreach(layer ${kit_layers})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${layer}/ DESTINATION include/veyra/${layer} FILES_MATCHING PATTERN "*.h")
endforeach()
foreach(target ${kit_targets})
  string(REGEX REPLACE "^vyr_" "" short ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${short})
endforeach()
install(TARGETS ${kit_targets} EXPORT VeyraTargets ARCHIVE DESTINATION lib)
install(EXPORT VeyraTargets NAMESPACE Veyra:: DESTINATION lib/cmake/Veyra)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VeyraConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/install/VeyraConfig.cmake ${CMAKE_BINARY_DIR}/VeyraConfigVersion.cmake
        DESTINATION lib/cmake/Veyra)
configure_file(${PROJECT_SOURCE_DIR}/cmake/install/veyra.pc.in ${CMAKE_BINARY_DIR}/veyra.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/veyra.pc DESTINATION lib/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/js/veyra.js ${PROJECT_SOURCE_DIR}/js/veyra.mjs ${PROJECT_SOURCE_DIR}/js/veyra.d.ts
              ${PROJECT_SOURCE_DIR}/js/package.json ${PROJECT_SOURCE_DIR}/js/README.md
        DESTINATION share/veyra)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/js/src/ DESTINATION share/veyra/src FILES_MATCHING PATTERN "*.d.ts")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/js/services/ DESTINATION share/veyra/services FILES_MATCHING PATTERN "*.d.ts")
