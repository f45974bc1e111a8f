# Helpers of the CTest scripts that run a program and read what it wrote.
#
# Programs running side by side write run logs into one folder, each taking the first free
# RunLog<n>.txt: a check finds its own log by a line only its run writes, and removes older logs
# holding that line before it starts (the checks that share the folder hold one lock).

# Makes <tree> a tree of the program's own (ZARNITH_ROOT_FOLDER) from the build's tree at
# <source_root>: copies of its game data and engine folder, the data files beside the program
# (start-up pictures, the audio test's sound), an empty temporary folder and Log. A run on it
# saves its Config, shader table, logs and test files there, so runs side by side share nothing.
function(zt_make_program_tree tree source_root)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/bin/Temp ${tree}/Log)
  file(COPY ${source_root}/VelmoraGame ${source_root}/Zarnith DESTINATION ${tree})
  foreach(entry StartupScreens explosion.wav)
    if(EXISTS ${source_root}/bin/${entry})
      file(CREATE_LINK ${source_root}/bin/${entry} ${tree}/bin/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Removes every run log in <folder> that holds <marker>.
function(zt_remove_run_logs_with folder marker)
  file(GLOB logs ${folder}/RunLog*.txt)
  foreach(log ${logs})
    file(READ ${log} text)
    string(FIND "${text}" "${marker}" found)
    if(NOT found EQUAL -1)
      file(REMOVE ${log})
    endif()
  endforeach()
endfunction()

# Sets <out_path> (and <out_text>, when given) to the run log in <folder> that holds <marker>;
# stops the check when there is none.
function(zt_find_run_log_with folder marker out_path)
  set(found_log "")
  file(GLOB logs ${folder}/RunLog*.txt)
  foreach(log ${logs})
    file(READ ${log} text)
    string(FIND "${text}" "${marker}" found)
    if(NOT found EQUAL -1)
      set(found_log ${log})
      set(found_text "${text}")
    endif()
  endforeach()
  if(found_log STREQUAL "")
    message(FATAL_ERROR "no run log holds \"${marker}\"")
  endif()
  set(${out_path} ${found_log} PARENT_SCOPE)
  if(ARGC GREATER 3)
    set(${ARGV3} "${found_text}" PARENT_SCOPE)
  endif()
endfunction()

# Stops the check unless each text of <lines> (a list) stands in <text> after the one before,
# each wrapped in <before> and <after> (pass "\n" for whole lines of a text that starts with
# one). <what> names the text in the message, which shows the text from the last match on (its
# last 6000 characters), where the missing line was looked for.
function(zt_expect_in_order what text lines before after)
  set(rest "${text}")
  foreach(line ${lines})
    # "REGEX:<pattern>" matches a pattern instead of a text (values that vary from run to run).
    if(line MATCHES "^REGEX:(.*)$")
      set(pattern "${CMAKE_MATCH_1}")
      string(REGEX MATCH "${pattern}" matched "${rest}")
      if(matched STREQUAL "")
        zt_fail_in_order("${what} lacks a match of \"${pattern}\"" "${rest}")
      endif()
      string(FIND "${rest}" "${matched}" found)
      string(LENGTH "${matched}" length)
      math(EXPR next "${found} + ${length}")
      string(SUBSTRING "${rest}" ${next} -1 rest)
      continue()
    endif()
    string(FIND "${rest}" "${before}${line}${after}" found)
    if(found EQUAL -1)
      zt_fail_in_order("${what} lacks \"${line}\"" "${rest}")
    endif()
    string(LENGTH "${before}${line}" length)
    math(EXPR next "${found} + ${length}")
    string(SUBSTRING "${rest}" ${next} -1 rest)
  endforeach()
endfunction()

function(zt_fail_in_order message rest)
  string(LENGTH "${rest}" length)
  if(length GREATER 6000)
    math(EXPR start "${length} - 6000")
    string(SUBSTRING "${rest}" ${start} -1 rest)
    set(rest "[...]${rest}")
  endif()
  message(FATAL_ERROR "${message} (or has it out of order); the text after the lines found before it:\n${rest}")
endfunction()
