# Plays one scenario with the veyra program and compares its transcript with the expected one.
# The app folder's path varies with the checkout, so it reads as "$APP" in expected transcripts.
# Arguments: VEYRA, APP, SCENARIO, EXPECTED, ACTUAL (where the transcript is written).
execute_process(COMMAND "${VEYRA}" sim "${APP}" "${SCENARIO}"
                OUTPUT_VARIABLE transcript ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "veyra sim exited with ${status}: ${errors}")
endif()
# File URLs write the path with its blanks escaped.
string(REPLACE " " "%20" escaped_app "${APP}")
string(REPLACE "${escaped_app}" "$APP" transcript "${transcript}")
string(REPLACE "${APP}" "$APP" transcript "${transcript}")
file(WRITE "${ACTUAL}" "${transcript}")
file(READ "${EXPECTED}" expected)
if(NOT transcript STREQUAL expected)
  message(FATAL_ERROR "The transcript differs from ${EXPECTED}; see: diff -u ${EXPECTED} ${ACTUAL}")
endif()
