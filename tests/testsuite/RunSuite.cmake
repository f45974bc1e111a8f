# Runs "velmora test <word>" and checks both its exit status and its standard output, where a
# test run logs (the first word "test" adds the console writer). Arguments:
#   -DPROGRAM=<velmora>  -DWORD=<suite word>  -DEXPECT_STATUS=<n, default 0>
#   -DLINES=<texts separated by |, each on a line of its own after the one before>
#   -DONCE=<texts separated by |, each the whole of exactly one line>
#   -DABSENT=<texts separated by |, in no line>
#   -DCOUNTS=<prefix=n pairs separated by |: exactly n lines start with the prefix>
#   -DTREE=<folder>: run on a tree of its own there (RunCheckSupport.cmake), whose Config names
#      a free [Net] PCGamePort
# A pass needs all of it: PASS_REGULAR_EXPRESSION alone would ignore the exit status.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../tools/RunCheckSupport.cmake)

if(NOT DEFINED EXPECT_STATUS)
  set(EXPECT_STATUS 0)
endif()
string(REPLACE "|" ";" LINES "${LINES}")
string(REPLACE "|" ";" ONCE "${ONCE}")
string(REPLACE "|" ";" ABSENT "${ABSENT}")

if(DEFINED TREE)
  # A tree of its own (RunCheckSupport.cmake) whose Config names a game port.
  get_filename_component(bin_folder ${PROGRAM} DIRECTORY)
  zt_make_program_tree(${TREE} ${bin_folder}/..)
  file(READ ${TREE}/VelmoraGame/Config/PC/Config.ini config)
  string(REGEX REPLACE "PCGamePort *= *[0-9]*" "" config "${config}")
endif()

# With a tree, the port is drawn from 20000-29999 (the program takes the next free one above it
# for its second socket); a port another program holds shows as the server's bind error, and
# the run is repeated on another.
set(attempt 0)
while(TRUE)
  math(EXPR attempt "${attempt} + 1")
  if(DEFINED TREE)
    string(RANDOM LENGTH 4 ALPHABET 0123456789 digits)
    math(EXPR port "20000 + ${digits}")
    string(REPLACE "[Net]" "[Net]\nPCGamePort = ${port}" with_port "${config}")
    file(WRITE ${TREE}/VelmoraGame/Config/PC/Config.ini "${with_port}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ZARNITH_ROOT_FOLDER=${TREE} ZARNITH_LOG_FOLDER=${TREE}/Log
                            ${PROGRAM} test ${WORD}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
    string(FIND "${output}" "Error initializing NetManager." bind_error)
    if(bind_error EQUAL -1 OR attempt EQUAL 3)
      break()
    endif()
  else()
    execute_process(COMMAND ${PROGRAM} test ${WORD}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
    break()
  endif()
endwhile()
if(NOT status STREQUAL EXPECT_STATUS)
  message(FATAL_ERROR "velmora test ${WORD} exited with ${status}, expected ${EXPECT_STATUS}\n${output}\n${errors}")
endif()

# Whole lines are found as "\n<text>\n" in the output with a line end put in front; no list
# operations, so brackets and semicolons in the output mean nothing.
string(REPLACE "\r" "" text "${output}")
set(text "\n${text}")

zt_expect_in_order("velmora test ${WORD}" "${text}" "${LINES}" "\n" "\n")

foreach(expected ${ONCE})
  set(count 0)
  set(rest "${text}")
  while(TRUE)
    string(FIND "${rest}" "\n${expected}\n" at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR count "${count} + 1")
    string(LENGTH "\n${expected}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endwhile()
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "velmora test ${WORD}: \"${expected}\" is on ${count} lines, expected 1:\n${output}")
  endif()
endforeach()

string(REPLACE "|" ";" COUNTS "${COUNTS}")
foreach(pair ${COUNTS})
  string(FIND "${pair}" "=" at REVERSE)
  string(SUBSTRING "${pair}" 0 ${at} prefix)
  math(EXPR after "${at} + 1")
  string(SUBSTRING "${pair}" ${after} -1 wanted)
  set(count 0)
  set(rest "${text}")
  while(TRUE)
    string(FIND "${rest}" "\n${prefix}" found)
    if(found EQUAL -1)
      break()
    endif()
    math(EXPR count "${count} + 1")
    math(EXPR after "${found} + 1")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endwhile()
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "velmora test ${WORD}: ${count} lines start with \"${prefix}\", expected ${wanted}:\n${output}")
  endif()
endforeach()

foreach(unwanted ${ABSENT})
  string(FIND "${output}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "velmora test ${WORD}: the output holds \"${unwanted}\":\n${output}")
  endif()
endforeach()
