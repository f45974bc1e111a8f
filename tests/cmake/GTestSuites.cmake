# A GoogleTest program as a few ctest entries, each running the suites of one test folder
# ("<program>.<folder>", at most ZARNITH_TEST_GROUP_SIZE suites an entry), not one process per
# case or per suite: a sanitized program takes about a second to start and to check for leaks at
# exit, more than most suites take to run. A failing case is named in the entry's output by
# GoogleTest's summary; death tests fork as GoogleTest makes them. With ZARNITH_TEST_GROUP_SIZE
# 0 every suite is an entry of its own ("<program>.<Suite>").
#
# zarnith_test_suites(<target> [BY_SUITE] [ALONE <regex>] [PROPERTIES <ctest test properties>...]
#                     [OTHER_LOCK <lock> <suite>...]...)
# BY_SUITE: one entry per suite (programs whose suites each take long). ALONE: the suites whose
# names match run in an entry of their own ("<program>.<Suite>"), for suites that count what the
# whole process holds. OTHER_LOCK (last, and as often as needed): the named suites' entries take
# that resource lock instead of the one PROPERTIES gives. The suites are listed when the program
# is linked (build time); ctest reads the list.

set(ZARNITH_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake)
set(ZARNITH_TEST_GROUP_SIZE 10 CACHE STRING "Most test suites of one folder in a ctest entry (0: an entry per suite)")

function(zarnith_test_suites target)
  # Each OTHER_LOCK starts a group of its own: its lock, then its suites.
  set(args "")
  set(groups 0)
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "OTHER_LOCK")
      math(EXPR groups "${groups} + 1")
      set(group_${groups} "")
    elseif(groups GREATER 0)
      list(APPEND group_${groups} ${arg})
    else()
      list(APPEND args ${arg})
    endif()
  endforeach()
  cmake_parse_arguments(ARG "BY_SUITE" "ALONE" "PROPERTIES" ${args})
  set(group_size ${ZARNITH_TEST_GROUP_SIZE})
  if(ARG_BY_SUITE)
    set(group_size 0)
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS ${base}.cmake
    # Listing is no test run: objects that live until exit are no leaks of it.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
            -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${base}.cmake -DGROUP_SIZE=${group_size} "-DALONE=${ARG_ALONE}" -P ${ZARNITH_LIST_SUITES_SCRIPT}
    VERBATIM)
  # The properties are written here, not passed through the build command. The OTHER_LOCK suites
  # get the same properties with their own lock (a second set_tests_properties would add a lock
  # to the first, not replace it).
  set(properties "")
  foreach(item IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(apart_lines "")
  set(group_numbers "")
  if(groups GREATER 0)
    foreach(group RANGE 1 ${groups})
      list(APPEND group_numbers ${group})
    endforeach()
  endif()
  foreach(group IN LISTS group_numbers)
    list(POP_FRONT group_${group} lock_name)
    set(apart_properties "")
    set(after_lock OFF)
    foreach(item IN LISTS ARG_PROPERTIES)
      if(after_lock)
        string(APPEND apart_properties " [==[${lock_name}]==]")
        set(after_lock OFF)
      else()
        string(APPEND apart_properties " [==[${item}]==]")
      endif()
      if(item STREQUAL "RESOURCE_LOCK")
        set(after_lock ON)
      endif()
    endforeach()
    set(apart_names "")
    foreach(suite IN LISTS group_${group})
      string(APPEND apart_names " ${target}.${suite}")
    endforeach()
    # ctest reads this file without the project's policies: list(FIND), not IN_LIST.
    string(APPEND apart_lines "    set(apart \"\")\n"
           "    foreach(name${apart_names})\n"
           "      list(FIND ${target}_SUITES \${name} at)\n"
           "      if(NOT at EQUAL -1)\n"
           "        list(REMOVE_ITEM ${target}_SUITES \${name})\n"
           "        list(APPEND apart \${name})\n"
           "      endif()\n"
           "    endforeach()\n"
           "    if(apart)\n"
           "      set_tests_properties(\${apart} PROPERTIES${apart_properties})\n"
           "    endif()\n")
  endforeach()
  file(WRITE ${base}_include.cmake
       "if(EXISTS \"${base}.cmake\")\n"
       "  include(\"${base}.cmake\")\n"
       "  if(${target}_SUITES)\n"
       "${apart_lines}"
       "    set_tests_properties(\${${target}_SUITES} PROPERTIES${properties})\n"
       "  endif()\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
