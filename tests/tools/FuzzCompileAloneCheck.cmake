# Compiles fuzz target files each on its own, as the libFuzzer build compiles them (parsed only:
# the replay's unity batches, which build the same code, can hide an include a file lacks, and
# the libFuzzer build is made only by hand). Arguments:
#   -DCOMPILER=<c++ compiler>  -DSOURCE=<source root>  -DINCLUDES=<-isystem folders, comma-separated>
#   -DFILES=<files under tests/fuzz, comma-separated>
cmake_policy(SET CMP0007 NEW)
string(REPLACE "," ";" INCLUDES "${INCLUDES}")
string(REPLACE "," ";" FILES "${FILES}")
list(FILTER FILES EXCLUDE REGEX "^$")
set(flags -std=c++20 -fsyntax-only -DZARNITH_LIBFUZZER "-DZT_GAME_FOLDER=\"\"" -I${SOURCE})
foreach(folder ${INCLUDES})
  list(APPEND flags -isystem ${folder})
endforeach()
set(failed "")
list(LENGTH FILES count)
foreach(file ${FILES})
  execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}/tests/fuzz/${file}
                  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output TIMEOUT 240)
  if(NOT status EQUAL 0)
    list(APPEND failed ${file})
    message("${file} does not compile on its own (${status}):\n${output}${errors}")
  endif()
endforeach()
list(LENGTH failed failures)
math(EXPR passes "${count} - ${failures}")
message("${passes} passed, ${failures} failed")
if(failures GREATER 0)
  message(FATAL_ERROR "fuzz target files that do not compile on their own: ${failed}")
endif()
