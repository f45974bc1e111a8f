# Writes OUT: the ctest entries of PROGRAM and the list NAME_SUITES of their names. Run by the
# build after PROGRAM is linked (see GTestSuites.cmake).
#
# GROUP_SIZE 0: one entry per suite, NAME.<Suite>. Otherwise the suites of one test folder run
# in one entry, at most GROUP_SIZE suites each: NAME.<folder> (tests/engine/world's suites in
# engine_tests.world), then NAME.<folder>.2 and so on. The instances of a typed suite (Suite/0,
# Suite/1, ...) always share an entry. Suites whose names match the regex ALONE (when given) are
# entries of their own.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_output=json:${OUT}.json
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT EXISTS ${OUT}.json)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${output}\n${errors}")
endif()
file(READ ${OUT}.json listing)
file(REMOVE ${OUT}.json)

# Each suite's group: itself, or its folder below tests/ without the program's own first folder
# (tests/engine/world -> world; a suite of tests/engine itself -> engine).
string(JSON count LENGTH "${listing}" testsuites)
set(groups "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON suite GET "${listing}" testsuites ${i} name)
    string(REGEX REPLACE "/[0-9]+$" "" suite_group ${suite})
    if(GROUP_SIZE EQUAL 0 OR (ALONE AND suite_group MATCHES "${ALONE}"))
      set(group ${suite_group})
    else()
      string(JSON file GET "${listing}" testsuites ${i} testsuite 0 file)
      string(REGEX REPLACE "^.*/tests/" "" folder "${file}")
      get_filename_component(folder "${folder}" DIRECTORY)
      string(REGEX REPLACE "^[^/]+/" "" folder "${folder}")
      string(REPLACE "/" "_" group "${folder}")
    endif()
    string(MAKE_C_IDENTIFIER "${group}" key)
    if(NOT DEFINED units_${key})
      list(APPEND groups ${group})
      set(units_${key} "")
    endif()
    # One unit per suite, a typed suite's instances in one unit.
    string(MAKE_C_IDENTIFIER "${suite_group}" unit)
    if(NOT DEFINED filter_${key}_${unit})
      list(APPEND units_${key} ${unit})
      set(filter_${key}_${unit} "${suite}.*")
    else()
      string(APPEND filter_${key}_${unit} ":${suite}.*")
    endif()
  endforeach()
endif()
if(NOT groups)
  message(FATAL_ERROR "${PROGRAM} lists no test suites:\n${output}")
endif()

set(content "")
set(names "")
foreach(group IN LISTS groups)
  string(MAKE_C_IDENTIFIER "${group}" key)
  set(part 1)
  set(filter "")
  set(in_part 0)
  list(LENGTH units_${key} units)
  set(done 0)
  foreach(unit IN LISTS units_${key})
    if(filter)
      string(APPEND filter ":")
    endif()
    string(APPEND filter "${filter_${key}_${unit}}")
    math(EXPR in_part "${in_part} + 1")
    math(EXPR done "${done} + 1")
    if((GROUP_SIZE GREATER 0 AND in_part EQUAL GROUP_SIZE) OR done EQUAL units)
      set(name "${NAME}.${group}")
      if(part GREATER 1)
        string(APPEND name ".${part}")
      endif()
      string(APPEND content "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
                            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
      list(APPEND names "${name}")
      math(EXPR part "${part} + 1")
      set(filter "")
      set(in_part 0)
    endif()
  endforeach()
endforeach()
string(APPEND content "set(${NAME}_SUITES [==[${names}]==])\n")
file(WRITE ${OUT}.new "${content}")
# Unchanged lists keep their time stamp.
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
