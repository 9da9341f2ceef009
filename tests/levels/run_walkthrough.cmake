# Plays one level walkthrough on the real binary, headless: FILE is tests/levels/mMlN_WHAT.scenario
# and plays Mode M, level N. A walkthrough plays with the player's inputs only (axes, keys, taps on
# the HUD, and waiting or looking), so the steps that reach into game state are refused here.
#   cmake -DBIN=build/housebound -DFILE=tests/levels/m0l2_win.scenario -DDATA=/tmp/x -P run_walkthrough.cmake
get_filename_component(name "${FILE}" NAME_WE)
if(NOT name MATCHES "^m([01])l([0-9]+)_")
  message(FATAL_ERROR "${FILE}: a walkthrough is named mMODElLEVEL_what.scenario")
endif()
set(level "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
file(STRINGS "${FILE}" lines)
set(n 0)
foreach(line IN LISTS lines)
  math(EXPR n "${n} + 1")
  string(STRIP "${line}" line)
  if(line MATCHES "^(call|set)[ \t]")
    message(FATAL_ERROR "${FILE}:${n}: '${CMAKE_MATCH_1}' reaches into the game; a walkthrough plays with inputs only")
  endif()
endforeach()
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(COMMAND "${BIN}" --headless --data-dir "${DATA}" --level ${level} --script "${FILE}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FILE} (level ${level}) failed, exit ${rc}:\n${err}")
endif()
