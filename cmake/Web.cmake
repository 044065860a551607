# The browser build's outputs (scripts/web):
#   heavyyard_site   build-web/site: index.html, heavyyard.js, .wasm and .data (the game's
#                    scenes, settings and fonts, where an installed game finds them)
#   heavyyard_tests  build-web/site-test: the same game with the test replays and scenes
#                    packed beside it, for the browser tests (scripts/web-test)
set(HY_FONTS /usr/share/fonts/truetype/dejavu)
set_target_properties(heavyyard PROPERTIES SUFFIX ".js")
target_link_options(heavyyard PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/heavyyard/share/heavyyard/scenes"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/settings.json@/heavyyard/share/heavyyard/config/settings.json"
  "SHELL:--preload-file ${HY_FONTS}/DejaVuSans.ttf@${HY_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${HY_FONTS}/DejaVuSans-Bold.ttf@${HY_FONTS}/DejaVuSans-Bold.ttf"
  -lidbfs.js -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  -sENVIRONMENT=web -sEXIT_RUNTIME=1)
set_property(TARGET heavyyard APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/config/settings.json)

set(site ${CMAKE_BINARY_DIR}/site)
set(game $<TARGET_FILE_DIR:heavyyard>/heavyyard)
add_custom_target(heavyyard_site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${game}.js ${game}.wasm ${game}.data ${CMAKE_SOURCE_DIR}/web/index.html ${site}/
  DEPENDS heavyyard ${CMAKE_SOURCE_DIR}/web/index.html
  COMMENT "The page: build-web/site")

set(tsite ${CMAKE_BINARY_DIR}/site-test)
file(GLOB_RECURSE HY_TEST_DATA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/replays/* ${CMAKE_SOURCE_DIR}/tests/scenes/*
  ${CMAKE_SOURCE_DIR}/web/test/*.replay)
add_custom_command(OUTPUT ${tsite}/test-data.js ${tsite}/test-data.data
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tsite}
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${tsite}/test-data.data
          --preload ${CMAKE_SOURCE_DIR}/tests/replays@/tests/replays ${CMAKE_SOURCE_DIR}/tests/scenes@/tests/scenes
          ${CMAKE_SOURCE_DIR}/web/test@/web-test --exclude *.mjs
          --js-output=${tsite}/test-data.js
  DEPENDS ${HY_TEST_DATA} VERBATIM)
add_custom_target(heavyyard_tests ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${game}.js ${game}.wasm ${game}.data ${CMAKE_SOURCE_DIR}/web/index.html ${tsite}/
  DEPENDS heavyyard ${tsite}/test-data.js ${CMAKE_SOURCE_DIR}/web/index.html)
