# Renders the second map's yard with the game itself: cmake -DBIN=heavyyard -DOUT=file.png
# -DDATA=folder -P Preview.cmake. Twice the shop picture's reference size (520 x 140).
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}" "${DATA}")
set(ENV{SDL_VIDEODRIVER} offscreen)
# A sanitizer build's game: the GL driver's own allocations are no leak of ours.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(
  COMMAND "${BIN}" --scene oyunmap2 --frames 30 --size 1040x280 --quality 2 --mute --no-overlay
          --data-dir "${DATA}" --screenshot "${OUT}.part"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
if(rc EQUAL 0 AND EXISTS "${OUT}.part")
  file(RENAME "${OUT}.part" "${OUT}")
else()
  message(WARNING "shop preview not made (heavyyard exited with ${rc}); the shop shows its placeholder")
endif()
