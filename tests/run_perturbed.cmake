# Runs a perturbed copy of a winning level replay (tools/perturb-replay MODE) and checks
# that it still wins.
get_filename_component(name ${REPLAY} NAME_WE)
set(copy ${OUT}/${name}.${MODE}.replay)
execute_process(COMMAND bash ${SRC}/tools/perturb-replay ${MODE} ${REPLAY}
  OUTPUT_FILE ${copy} RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "perturb-replay ${MODE} ${REPLAY} exited with ${rc}")
endif()
execute_process(COMMAND ${BIN} --headless --replay ${copy} --scenes ${SCENES}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message("${out}")
  message("${err}")
  message(FATAL_ERROR "${name} perturbed (${MODE}) lost its win: exit ${rc}")
endif()
