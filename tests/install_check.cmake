# Installs the build into PREFIX and plays a short replay with the installed game, from a
# working folder that holds no scenes or settings: it must find its own beside it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc)
  message(FATAL_ERROR "install failed (${rc}): ${err}")
endif()
file(MAKE_DIRECTORY ${PREFIX}/run)
# A settings file in the working folder is not the game's: reading it would log its fault.
file(WRITE ${PREFIX}/run/config/settings.json "not the game's settings")
file(WRITE ${PREFIX}/run/installed.replay
  "scene giris\nframes 2\nexpect scene giris\nscene oyun\nframes 30\nexpect scene oyun\nexpect noerror\n")
execute_process(COMMAND ${PREFIX}/bin/heavyyard --headless --replay installed.replay --data-dir ${PREFIX}/data
  WORKING_DIRECTORY ${PREFIX}/run RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR err MATCHES "Settings file")
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
