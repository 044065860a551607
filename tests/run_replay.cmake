# Runs one replay and checks the runner's exit code against EXPECT.
execute_process(COMMAND ${BIN} --headless --replay ${REPLAY} --scenes ${SCENES}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(err)
  message("${err}")
endif()
if(NOT rc STREQUAL "${EXPECT}")
  message(FATAL_ERROR "replay exited with ${rc}, expected ${EXPECT}")
endif()
