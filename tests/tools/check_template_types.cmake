# A new app (veyra create), and the app of a new service (veyra plugin new), type-check their own
# page scripts against the types they were given, and a misspelt method of a page module in them
# is caught: the classic script as generated, and a page module that imports veyra.mjs (the
# module form, which must not pull the classic script it runs into the check).
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

function(check_page_types app script call misspelt)
  execute_process(COMMAND ${NODE} ${TSC} --noEmit -p ${app}/jsconfig.json RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the script of ${app} does not check against its types:\n${out}")
  endif()
  file(READ ${app}/www/${script} text)
  string(REPLACE "${call}" "${misspelt}" wrong "${text}")
  if(wrong STREQUAL text)
    message(FATAL_ERROR "${app}/www/${script} has no ${call}")
  endif()
  file(WRITE ${app}/www/${script} "${wrong}")
  execute_process(COMMAND ${NODE} ${TSC} --noEmit -p ${app}/jsconfig.json RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "^.*\\.([A-Za-z]+)\\($" "\\1" method "${misspelt}")
  string(FIND "${out}" "'${method}'" named)
  if(checked EQUAL 0 OR named EQUAL -1)
    message(FATAL_ERROR "a misspelt method passed the check in ${app}/www/${script}:\n${out}")
  endif()
  file(WRITE ${app}/www/${script} "${text}")
endfunction()

foreach(command IN ITEMS "create app" "plugin new Greeter")
  separate_arguments(words UNIX_COMMAND "${command}")
  execute_process(COMMAND ${VEYRA} ${words} WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE created OUTPUT_QUIET)
  if(NOT created EQUAL 0)
    message(FATAL_ERROR "veyra ${command} failed")
  endif()
endforeach()
check_page_types(${SCRATCH}/app app.js "veyra.device.getInfo(" "veyra.device.getInformation(")
check_page_types(${SCRATCH}/Greeter/app app.js "veyra.greeter.echo(" "veyra.greeter.echoAll(")
file(WRITE ${SCRATCH}/app/www/main.mjs [[
import veyra, { device } from './veyra.mjs';
document.addEventListener('deviceready', async () => {
  const info = await device.getInfo();
  const name = await veyra.appVersion.getAppName();
  document.title = `${name ?? ''} on ${info.platform}`;
});
]])
check_page_types(${SCRATCH}/app main.mjs "device.getInfo(" "device.getInformation(")
