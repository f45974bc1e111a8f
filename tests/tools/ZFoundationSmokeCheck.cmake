# Runs the foundation smoke program from its build folder and checks what it prints and what
# it wrote to the run log. Arguments: -DSMOKE=<program> -DEXPECTED=<expected output file>.
get_filename_component(bin_folder ${SMOKE} DIRECTORY)
set(log_folder ${bin_folder}/../Log)
file(REMOVE ${log_folder}/RunLog0.txt)

execute_process(COMMAND ${SMOKE} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zfoundation_smoke exited with ${status}\n${output}\n${errors}")
endif()

file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "zfoundation_smoke printed:\n${output}\nexpected:\n${expected}")
endif()

file(READ ${log_folder}/RunLog0.txt log)
foreach(line "Logs initted!\r\n" "] InitLogs() done\r\n" "] ini files loaded\r\n" "Foundation smoke test done")
  string(FIND "${log}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "RunLog0.txt lacks \"${line}\":\n${log}")
  endif()
endforeach()
