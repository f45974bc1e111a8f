# Runs the program on a tree of its own with OpenAL Soft's wave writer as the sound output, then
# reads the WAV file the writer made: the run must have written sound, only after a stretch of
# silence (so what sounds is what the run did late, not something of the start-up), and for long
# enough. Arguments:
#   -DPROGRAM=<velmora>  -DARGS=<words separated by |>  -DENV=<NAME=VALUE separated by |; %3B in
#                         a value stands for a semicolon>
#   -DTREE=<folder>: the run's own tree (RunCheckSupport.cmake)
#   -DMIN_SILENCE=<seconds>: the least silence before the first sample that is not zero
#   -DMIN_SOUND=<whole seconds>: the least time heard, counted in tenths of a second that hold a sample
#                          not zero (0 when not given: any sound will do)
# The writer mixes in real time from the moment the device opens until it closes, so a sample's
# place in the file is the time it was heard.
include(${CMAKE_CURRENT_LIST_DIR}/RunCheckSupport.cmake)
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "%3B" "\\;" ENV "${ENV}")
string(REPLACE "|" ";" ENV "${ENV}")
get_filename_component(bin_folder ${PROGRAM} DIRECTORY)
zt_make_program_tree(${TREE} ${bin_folder}/..)

set(wave ${TREE}/Heard.wav)
set(conf ${TREE}/alsoft.conf)
# Mono 16-bit at 22050 Hz keeps the file small (the check reads the format from the file anyway);
# without dither, silence is written as zeros.
file(WRITE ${conf} "[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\ndither = false\n[wave]\nfile = ${wave}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ZARNITH_ROOT_FOLDER=${TREE} ALSOFT_DRIVERS=wave
                        ALSOFT_CONF=${conf} ${PROGRAM} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 540)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velmora exited with ${status}\n${output}\n${errors}")
endif()
if(NOT EXISTS ${wave})
  message(FATAL_ERROR "the wave writer made no ${wave}\n${output}\n${errors}")
endif()

# A little-endian unsigned number of <count> bytes at <offset> of the file.
function(read_number offset count out)
  file(READ ${wave} hex OFFSET ${offset} LIMIT ${count} HEX)
  set(value 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last} 0 -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The RIFF chunks after "WAVE": "fmt " gives the rate and the bytes per frame, "data" the samples.
file(SIZE ${wave} file_size)
file(READ ${wave} riff OFFSET 0 LIMIT 4 HEX)
if(NOT riff STREQUAL "52494646")
  message(FATAL_ERROR "${wave} is no RIFF file")
endif()
set(offset 12)
set(rate 0)
set(frame_bytes 0)
set(data_offset -1)
while(offset LESS file_size)
  file(READ ${wave} chunk_id OFFSET ${offset} LIMIT 4 HEX)
  math(EXPR size_at "${offset} + 4")
  read_number(${size_at} 4 chunk_size)
  math(EXPR body "${offset} + 8")
  if(chunk_id STREQUAL "666d7420")
    math(EXPR rate_at "${body} + 4")
    math(EXPR align_at "${body} + 12")
    read_number(${rate_at} 4 rate)
    read_number(${align_at} 2 frame_bytes)
  elseif(chunk_id STREQUAL "64617461")
    set(data_offset ${body})
    # The writer fixes the size on closing; the rest of the file is its data either way.
    math(EXPR data_size "${file_size} - ${body}")
    break()
  endif()
  math(EXPR offset "${body} + ${chunk_size} + (${chunk_size} % 2)")
endwhile()
if(data_offset EQUAL -1 OR rate EQUAL 0 OR frame_bytes EQUAL 0)
  message(FATAL_ERROR "${wave} has no usable format and data chunks")
endif()

# The first byte of the samples that is not zero, read a block at a time.
set(first_sound -1)
set(block 65536)
set(at 0)
while(at LESS data_size AND first_sound EQUAL -1)
  math(EXPR from "${data_offset} + ${at}")
  file(READ ${wave} hex OFFSET ${from} LIMIT ${block} HEX)
  if(hex MATCHES "[1-9a-f]")
    string(REGEX REPLACE "[1-9a-f].*$" "" zeros "${hex}")
    string(LENGTH "${zeros}" zero_digits)
    math(EXPR first_sound "${at} + ${zero_digits} / 2")
  endif()
  math(EXPR at "${at} + ${block}")
endwhile()

math(EXPR total_ms "${data_size} * 1000 / (${rate} * ${frame_bytes})")
if(first_sound EQUAL -1)
  message(FATAL_ERROR "the run's ${total_ms} ms of sound are all zero\n${output}")
endif()
math(EXPR first_ms "${first_sound} * 1000 / (${rate} * ${frame_bytes})")
math(EXPR min_silence_ms "${MIN_SILENCE} * 1000")
message(STATUS "${total_ms} ms written at ${rate} Hz; the first sound at ${first_ms} ms")
if(first_ms LESS min_silence_ms)
  message(FATAL_ERROR "sound began at ${first_ms} ms, before the run could have fired (${min_silence_ms} ms)")
endif()

# The time heard, a tenth of a second at a time: a blip of start-up or a single shot is short,
# music and a bed of sound go on.
if(NOT MIN_SOUND)
  set(MIN_SOUND 0)
endif()
math(EXPR tenth "${rate} * ${frame_bytes} / 10")
set(heard_tenths 0)
set(at ${first_sound})
while(at LESS data_size)
  math(EXPR from "${data_offset} + ${at}")
  file(READ ${wave} hex OFFSET ${from} LIMIT ${tenth} HEX)
  if(hex MATCHES "[1-9a-f]")
    math(EXPR heard_tenths "${heard_tenths} + 1")
  endif()
  math(EXPR at "${at} + ${tenth}")
endwhile()
math(EXPR min_sound_tenths "${MIN_SOUND} * 10")
math(EXPR heard_ms "${heard_tenths} * 100")
message(STATUS "heard for ${heard_ms} ms")
if(heard_tenths LESS min_sound_tenths)
  message(FATAL_ERROR "heard for ${heard_ms} ms only, less than the ${MIN_SOUND} s expected\n${output}")
endif()
