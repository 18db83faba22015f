# veyra_add_app_host(NAME SERVICES Class... [SOURCES file...] [LIBRARIES target...])
#
# Builds NAME, an app's own host: the veyra program (every command: run, dev, package, ...) with
# the built-in services and the app's own. Each class of SERVICES is entered by its name
# without namespaces, as the built-in ones are, so that config.xml reaches it as
#   <feature name="Clipboard"><param name="ios-package" value="ClassName" /></feature>
# and is declared in "ClassName.h", found on the include path of NAME (the folders of SOURCES
# and those LIBRARIES give). A class name already taken, by a built-in service or another of the
# app's, stops the host at start with that name. The program goes to bin/ of the current build
# folder with its web-process extension copied to lib/veyra/ beside it, where it looks for it;
# `cmake --install` puts the two in the same places under the prefix.
set(_VEYRA_APP_HOST_DIR ${CMAKE_CURRENT_LIST_DIR})

function(veyra_add_app_host name)
  cmake_parse_arguments(ARG "" "" "SERVICES;SOURCES;LIBRARIES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_SERVICES)
    message(FATAL_ERROR "usage: veyra_add_app_host(NAME SERVICES Class... [SOURCES file...] [LIBRARIES target...])")
  endif()
  set(VEYRA_SERVICE_INCLUDES "")
  set(VEYRA_SERVICE_REGISTRATIONS "")
  set(names "")
  foreach(class ${ARG_SERVICES})
    string(REGEX REPLACE "^.*::" "" class_name "${class}")
    if(NOT class_name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "veyra_add_app_host(${name}): '${class}' is not a C++ class name")
    endif()
    if(class_name IN_LIST names)
      message(FATAL_ERROR "veyra_add_app_host(${name}): the service class name ${class_name} is listed twice")
    endif()
    list(APPEND names ${class_name})
    string(APPEND VEYRA_SERVICE_INCLUDES "#include \"${class_name}.h\"\n")
    string(APPEND VEYRA_SERVICE_REGISTRATIONS "    registry.add<${class}>(\"${class_name}\");\n")
  endforeach()
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}-main.cpp)
  configure_file(${_VEYRA_APP_HOST_DIR}/app-host-main.cpp.in ${main} @ONLY)

  add_executable(${name} ${main} ${ARG_SOURCES})
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Veyra::program)
  foreach(source ${ARG_SOURCES})
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(folder "${folder}" ABSOLUTE)
    target_include_directories(${name} PRIVATE ${folder})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  if(TARGET Veyra::webextension)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/lib/veyra
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Veyra::webextension> ${out}/lib/veyra/)
    install(FILES $<TARGET_FILE:Veyra::webextension> DESTINATION lib/veyra)
  endif()
endfunction()
