# A GoogleTest program as one ctest entry per test suite ("<program>.<Suite>", running
# --gtest_filter=<Suite>.*), not one process per case: the program and its sanitizers start once a
# suite. The instances of a typed suite (Suite/0, Suite/1, ...) make one entry. A failing case is
# named in the entry's output by GoogleTest's summary; death tests fork as GoogleTest makes them.
#
# zarnith_test_suites(<target> [PROPERTIES <ctest test properties>...])
# The suites are listed when the program is linked (build time); ctest reads the list.

set(ZARNITH_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake)

function(zarnith_test_suites target)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS ${base}.cmake
    # Listing is no test run: objects that live until exit are no leaks of it.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
            -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${base}.cmake -P ${ZARNITH_LIST_SUITES_SCRIPT}
    VERBATIM)
  # The properties are written here, not passed through the build command.
  set(properties "")
  foreach(item IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  file(WRITE ${base}_include.cmake
       "if(EXISTS \"${base}.cmake\")\n"
       "  include(\"${base}.cmake\")\n"
       "  if(${target}_SUITES)\n"
       "    set_tests_properties(\${${target}_SUITES} PROPERTIES${properties})\n"
       "  endif()\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
