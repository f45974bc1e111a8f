# Runs the foundation smoke program from its build folder and checks what it prints and what
# it wrote to the run log. Arguments: -DSMOKE=<program> -DEXPECTED=<expected output file>.
# The smoke program's log is the one with its closing line (RunCheckSupport.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/RunCheckSupport.cmake)
get_filename_component(bin_folder ${SMOKE} DIRECTORY)
set(log_folder ${bin_folder}/../Log)
set(closing_line "Foundation smoke test done")
zt_remove_run_logs_with(${log_folder} "${closing_line}")

execute_process(COMMAND ${SMOKE} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zfoundation_smoke exited with ${status}\n${output}\n${errors}")
endif()

file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "zfoundation_smoke printed:\n${output}\nexpected:\n${expected}")
endif()

zt_find_run_log_with(${log_folder} "${closing_line}" run_log)

# The log is 8-bit text with CR LF line ends: compared as bytes (hex), since CMake's strings
# do not keep every carriage return.
file(READ ${run_log} log_hex HEX)
set(crlf_hex "0d0a")
foreach(line "Logs initted!" "] InitLogs() done" "] ini files loaded" "Foundation smoke test done")
  string(HEX "${line}" line_hex)
  string(FIND "${log_hex}" "${line_hex}${crlf_hex}" found)
  # A match must start on a byte, not halfway through one.
  math(EXPR half_byte "${found} % 2")
  if(found EQUAL -1 OR half_byte EQUAL 1)
    file(READ ${run_log} log)
    message(FATAL_ERROR "${run_log} lacks the line \"${line}\":\n${log}")
  endif()
endforeach()
string(HEX "Logs initted!" first_hex)
string(FIND "${log_hex}" "${first_hex}" first)
if(NOT first EQUAL 0)
  message(FATAL_ERROR "${run_log} does not start with \"Logs initted!\"")
endif()
