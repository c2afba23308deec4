# Every recording kept in tests/recordings/ still plays as it did: for each
# NAME.play, the runner plays it and its compact form NAME.pkr to the very
# same end, without parting ways with its checks, and the state and screen
# at the instant NAME.end names are those it names.
#
#   cmake -DRUNNER=build/pelkaronde-script -DSOURCE_DIR=. -DWORK_DIR=... -P tests/recordings.cmake
#
# NAME.end holds three lines: `at MS`, `state SHA-256` of the runner's
# at.json there, `video SHA-256` of its at.vid. A change that must change
# play bumps the rules' version (play/game_checks.hpp) and says here, for
# each recording, what becomes of it.
file(GLOB recordings "${SOURCE_DIR}/tests/recordings/*.play")
if(NOT recordings)
  message(FATAL_ERROR "no recordings in ${SOURCE_DIR}/tests/recordings")
endif()
foreach(recording IN LISTS recordings)
  get_filename_component(name "${recording}" NAME_WE)
  get_filename_component(folder "${recording}" DIRECTORY)
  file(STRINGS "${folder}/${name}.end" lines)
  set(at "")
  set(state "")
  set(video "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^at ([0-9]+)$")
      set(at "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^state ([0-9a-f]+)$")
      set(state "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^video ([0-9a-f]+)$")
      set(video "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(at STREQUAL "" OR state STREQUAL "" OR video STREQUAL "")
    message(FATAL_ERROR "${name}.end names no instant, state or video")
  endif()
  foreach(form IN ITEMS play pkr)
    set(out "${WORK_DIR}/${name}-${form}")
    file(REMOVE_RECURSE "${out}")
    execute_process(
      COMMAND "${RUNNER}" --at "${at}" --output "${out}" "${folder}/${name}.${form}"
      WORKING_DIRECTORY "${WORK_DIR}"
      RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE told)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}.${form}: the runner ended with ${status}: ${said}${told}")
    endif()
    if(said MATCHES "parts ways")
      message(FATAL_ERROR "${name}.${form}: ${said}")
    endif()
    file(SHA256 "${out}/at.json" stateNow)
    file(SHA256 "${out}/at.vid" videoNow)
    if(NOT stateNow STREQUAL state OR NOT videoNow STREQUAL video)
      file(READ "${out}/at.json" json)
      message(FATAL_ERROR "${name}.${form} comes at ${at} ms to another end:\n${json}\n"
                          "state ${stateNow} (kept: ${state})\nvideo ${videoNow} (kept: ${video})")
    endif()
  endforeach()
  message(STATUS "${name}: both forms at ${at} ms as kept")
endforeach()
