# Runs the program from its build folder and checks its exit status and, in order, lines of
# the run log it wrote. Arguments:
#   -DPROGRAM=<velmora>  -DARGS=<words separated by |>  -DENV=<NAME=VALUE separated by |; %3B in
#                                                          a value stands for a semicolon>
#   -DEXPECT_STATUS=<n>  -DLINES=<texts separated by |, each found after the one before; a text
#                         "REGEX:<pattern>" is a pattern, %7C in it stands for a bar>
#   -DABSENT=<texts separated by |, none of them in the log>
#   -DONCE=<texts separated by |, each in the log exactly once>
#   -DSTOP_AFTER=<seconds>: send SIGTERM that long after the engine started (else the program must
#                           end by itself)
#   -DSIGNAL=<HUP, INT, ...>: the signal STOP_AFTER sends instead of TERM
#   -DWAIT_FOR=<text>: the log line STOP_AFTER counts from (else the post-script start-up's)
#   -DSTOP_WITHIN=<seconds>: the run must end that soon after the signal
#   -DDISPLAY_SCRIPT=<with-virtual-display.sh>: the run gets a virtual display of its own
#   -DERRORS=<texts separated by |, found in order on standard error>
#   -DERRORS_ABSENT=<texts separated by |, none of them on standard error>
#   -DERROR_LINE_COUNT=<n>: standard error holds exactly n lines
#   -DTREE=<folder>: the run's own tree, made afresh from the build's (RunCheckSupport.cmake);
#                    the run's root folder unless ENV names another
#   -DWINDOW=<width>x<height>: the tree's [Display] size instead of the shipped one
# %EMPTY_FOLDER% in a value of ENV stands for a folder emptied just before the run, %TREE% for
# the run's tree.
# This run's log is the one holding its own "Running with command" line (RunCheckSupport.cmake);
# a check without LINES, ABSENT and ONCE reads no log (a run that stops before it has one).
include(${CMAKE_CURRENT_LIST_DIR}/RunCheckSupport.cmake)
string(REPLACE "|" ";" LINES "${LINES}")
string(REPLACE "%7C" "|" LINES "${LINES}")
string(REPLACE "|" ";" ABSENT "${ABSENT}")
string(REPLACE "|" ";" ONCE "${ONCE}")
string(REPLACE "|" ";" ERRORS_ABSENT "${ERRORS_ABSENT}")
if(NOT SIGNAL)
  set(SIGNAL TERM)
endif()
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "%3B" "\\;" ENV "${ENV}")
string(REPLACE "|" ";" ENV "${ENV}")
string(REPLACE "|" ";" ERRORS "${ERRORS}")
get_filename_component(bin_folder ${PROGRAM} DIRECTORY)
set(log_folder ${bin_folder}/../Log)
set(scratch_folder ${bin_folder}/../Testing)
if(TREE)
  zt_make_program_tree(${TREE} ${bin_folder}/..)
  if(WINDOW MATCHES "^([0-9]+)x([0-9]+)$")
    set(width ${CMAKE_MATCH_1})
    set(height ${CMAKE_MATCH_2})
    set(config ${TREE}/VelmoraGame/Config/PC/Config.ini)
    file(READ ${config} text)
    string(REGEX REPLACE "\nWidth = [0-9]+" "\nWidth = ${width}" text "${text}")
    string(REGEX REPLACE "\nHeight = [0-9]+" "\nHeight = ${height}" text "${text}")
    file(WRITE ${config} "${text}")
  endif()
  set(log_folder ${TREE}/Log)
  set(scratch_folder ${TREE})
  string(REPLACE "%TREE%" "${TREE}" ENV "${ENV}")
  if(NOT ENV MATCHES "(^|;)ZARNITH_ROOT_FOLDER=")
    list(PREPEND ENV "ZARNITH_ROOT_FOLDER=${TREE}")
  endif()
endif()
if(ENV MATCHES "%EMPTY_FOLDER%")
  set(empty_folder ${scratch_folder}/EmptyFolder)
  file(REMOVE_RECURSE ${empty_folder})
  file(MAKE_DIRECTORY ${empty_folder})
  string(REPLACE "%EMPTY_FOLDER%" "${empty_folder}" ENV "${ENV}")
endif()
string(JOIN " " command_line ${ARGS})
set(marker "Running with command: '${command_line}'")

zt_remove_run_logs_with(${log_folder} "${marker}")

set(launcher)
if(DISPLAY_SCRIPT)
  set(launcher sh ${DISPLAY_SCRIPT})
endif()
if(NOT WAIT_FOR)
  set(WAIT_FOR "ZFPostScriptLoadedInitEngine() done (")
endif()
set(stop_seconds_file ${scratch_folder}/stop-seconds.txt)
file(REMOVE ${stop_seconds_file})
if(STOP_AFTER)
  # The stand-in for closing the main window: a stop signal STOP_AFTER seconds after this run's log
  # holds WAIT_FOR (a loaded machine can take long to get there; waited up to 100 s). The seconds
  # from the signal to the end go to a file.
  set(wait_for_start "i=0; while [ $i -lt 500 ] && kill -0 $pid 2>/dev/null; do ")
  string(APPEND wait_for_start "for f in \"$ZT_LOG_FOLDER\"/RunLog*.txt; do ")
  string(APPEND wait_for_start "grep -qsF \"$ZT_MARKER\" \"$f\" && ")
  string(APPEND wait_for_start "grep -qsF \"$ZT_WAIT_FOR\" \"$f\" && break 2; ")
  string(APPEND wait_for_start "done; sleep 0.2; i=$((i+1)); done; ")
  set(stop "sleep ${STOP_AFTER}; signalled=$(date +%s%N); kill -${SIGNAL} $pid; wait $pid; status=$?; ")
  string(APPEND stop "echo $((($(date +%s%N) - signalled) / 1000000)) >\"$ZT_STOP_FILE\"; exit $status")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} "ZT_LOG_FOLDER=${log_folder}" "ZT_MARKER=${marker}"
                          "ZT_WAIT_FOR=${WAIT_FOR}" "ZT_STOP_FILE=${stop_seconds_file}" ${launcher} sh -c
                          "\"$0\" \"$@\" & pid=$!; ${wait_for_start}${stop}"
                          ${PROGRAM} ${ARGS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
else()
  # A run waits for its load or ship and then runs its frames: on a busy two-core machine a
  # sanitized run of a long match takes minutes. The time-out is only the last resort against a
  # hang; the entry's own limit is a minute above it.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${launcher} ${PROGRAM} ${ARGS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 540)
endif()
# No virtual display here: the script said so, and the entry is skipped on that line.
if(DISPLAY_SCRIPT AND output MATCHES "gl-window skipped:")
  message(STATUS "${output}")
  return()
endif()
if(NOT status EQUAL EXPECT_STATUS)
  message(FATAL_ERROR "velmora ${command_line} exited with ${status}, expected ${EXPECT_STATUS}\n${output}\n${errors}")
endif()
if(STOP_WITHIN)
  file(READ ${stop_seconds_file} stop_ms)
  string(STRIP "${stop_ms}" stop_ms)
  math(EXPR limit_ms "${STOP_WITHIN} * 1000")
  if(stop_ms GREATER limit_ms)
    message(FATAL_ERROR "velmora ${command_line} ended ${stop_ms} ms after the signal, allowed ${STOP_WITHIN} s")
  endif()
endif()

zt_expect_in_order("standard error" "${errors}" "${ERRORS}" "" "")
foreach(line ${ERRORS_ABSENT})
  string(FIND "${errors}" "${line}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "standard error holds \"${line}\":\n${errors}")
  endif()
endforeach()
if(NOT "${ERROR_LINE_COUNT}" STREQUAL "")
  string(REGEX MATCHALL "\n" line_ends "${errors}")
  list(LENGTH line_ends error_lines)
  if(NOT error_lines EQUAL ERROR_LINE_COUNT)
    message(FATAL_ERROR "standard error holds ${error_lines} lines, expected ${ERROR_LINE_COUNT}:\n${errors}")
  endif()
endif()
if("${LINES}" STREQUAL "" AND "${ABSENT}" STREQUAL "" AND "${ONCE}" STREQUAL "")
  return()
endif()

zt_find_run_log_with(${log_folder} "${marker}" run_log run_text)
zt_expect_in_order(${run_log} "${run_text}" "${LINES}" "" "")
foreach(line ${ABSENT})
  string(FIND "${run_text}" "${line}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${run_log} holds \"${line}\":\n${run_text}")
  endif()
endforeach()
foreach(line ${ONCE})
  string(FIND "${run_text}" "${line}" first)
  string(FIND "${run_text}" "${line}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${run_log} does not hold \"${line}\" exactly once:\n${run_text}")
  endif()
endforeach()
