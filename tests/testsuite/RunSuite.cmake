# Runs "velmora test <word>" and checks both its exit status and its standard output, where a
# test run logs (the first word "test" adds the console writer). Arguments:
#   -DPROGRAM=<velmora>  -DWORD=<suite word>  -DEXPECT_STATUS=<n, default 0>
#   -DLINES=<texts separated by |, each on a line of its own after the one before>
#   -DONCE=<texts separated by |, each the whole of exactly one line>
#   -DABSENT=<texts separated by |, in no line>
#   -DCOUNTS=<prefix=n pairs separated by |: exactly n lines start with the prefix>
# A pass needs all of it: PASS_REGULAR_EXPRESSION alone would ignore the exit status.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../tools/RunCheckSupport.cmake)

if(NOT DEFINED EXPECT_STATUS)
  set(EXPECT_STATUS 0)
endif()
string(REPLACE "|" ";" LINES "${LINES}")
string(REPLACE "|" ";" ONCE "${ONCE}")
string(REPLACE "|" ";" ABSENT "${ABSENT}")

execute_process(COMMAND ${PROGRAM} test ${WORD}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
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
