# Writes OUT: one add_test per GoogleTest suite of PROGRAM, named NAME.<Suite>, and the list
# NAME_SUITES of those names. Run by the build after PROGRAM is linked (see GTestSuites.cmake).
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${output}\n${errors}")
endif()

# Suite lines start in column 0 and end in "." (a typed suite adds "  # TypeParam = ..."); case
# lines are indented. Anything else (a main that prints first) is skipped.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(groups "")
set(filters "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    # Suite/0, Suite/1, ... are the instances of one typed suite.
    string(REGEX REPLACE "/[0-9]+$" "" group ${suite})
    list(FIND groups ${group} index)
    if(index EQUAL -1)
      list(APPEND groups ${group})
      list(APPEND filters "${suite}.*")
    else()
      list(GET filters ${index} filter)
      list(REMOVE_AT filters ${index})
      list(INSERT filters ${index} "${filter}:${suite}.*")
    endif()
  endif()
endforeach()
if(NOT groups)
  message(FATAL_ERROR "${PROGRAM} lists no test suites:\n${output}")
endif()

set(content "")
set(names "")
foreach(group filter IN ZIP_LISTS groups filters)
  set(name "${NAME}.${group}")
  string(APPEND content "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
  list(APPEND names "${name}")
endforeach()
string(APPEND content "set(${NAME}_SUITES [==[${names}]==])\n")
file(WRITE ${OUT}.new "${content}")
# Unchanged lists keep their time stamp.
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
