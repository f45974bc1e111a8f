# Runs the program from its build folder and checks its exit status and, in order, lines of
# the run log it wrote. Arguments:
#   -DPROGRAM=<velmora>  -DARGS=<words separated by |>  -DENV=<NAME=VALUE separated by |>
#   -DEXPECT_STATUS=<n>  -DLINES=<texts separated by |, each found after the one before>
#   -DABSENT=<texts separated by |, none of them in the log>
#   -DSTOP_AFTER=<seconds>: send SIGTERM after that long (else the program must end by itself)
# Other programs write run logs into the same folder at the same time, and each takes the
# first free RunLog<n>.txt: this run's log is the one holding its own "Running with command"
# line. An older log with that line is removed first (the checks share a lock, so no other
# check is writing one now).
string(REPLACE "|" ";" LINES "${LINES}")
string(REPLACE "|" ";" ABSENT "${ABSENT}")
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" ENV "${ENV}")
get_filename_component(bin_folder ${PROGRAM} DIRECTORY)
set(log_folder ${bin_folder}/../Log)
string(JOIN " " command_line ${ARGS})
set(marker "Running with command: '${command_line}'")

file(GLOB old_logs ${log_folder}/RunLog*.txt)
foreach(log ${old_logs})
  file(READ ${log} text)
  string(FIND "${text}" "${marker}" found)
  if(NOT found EQUAL -1)
    file(REMOVE ${log})
  endif()
endforeach()

if(STOP_AFTER)
  # The stand-in for closing the main window: SIGTERM once the program has had time to start.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} sh -c
                          "\"$0\" \"$@\" & pid=$!; sleep ${STOP_AFTER}; kill -TERM $pid; wait $pid"
                          ${PROGRAM} ${ARGS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${PROGRAM} ${ARGS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
endif()
if(NOT status EQUAL EXPECT_STATUS)
  message(FATAL_ERROR "velmora ${command_line} exited with ${status}, expected ${EXPECT_STATUS}\n${output}\n${errors}")
endif()

set(run_log "")
file(GLOB logs ${log_folder}/RunLog*.txt)
foreach(log ${logs})
  file(READ ${log} text)
  string(FIND "${text}" "${marker}" found)
  if(NOT found EQUAL -1)
    set(run_log ${log})
    set(run_text "${text}")
  endif()
endforeach()
if(run_log STREQUAL "")
  message(FATAL_ERROR "no run log holds \"${marker}\"\n${output}\n${errors}")
endif()

set(rest "${run_text}")
foreach(line ${LINES})
  string(FIND "${rest}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${run_log} lacks \"${line}\" (or has it out of order):\n${run_text}")
  endif()
  string(LENGTH "${line}" length)
  math(EXPR after "${found} + ${length}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
endforeach()
foreach(line ${ABSENT})
  string(FIND "${run_text}" "${line}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${run_log} holds \"${line}\":\n${run_text}")
  endif()
endforeach()
