# Writes the shader table the game ships (VelmoraGame/ObjectFiles/PCD3DShaderTable.zo), so that
# a run finds its materials' shaders compiled instead of compiling them while it plays. The
# program's own tool words do it in a scratch copy of the tree: "cacheshaderusage" records which
# vertex layouts each material is drawn with, "buildshaders" compiles those permutations (and
# the fixed shaders) and saves the table, which is then moved into place.
#   -DPROGRAM=<velmora>  -DGAME_FOLDER=<VelmoraGame>  -DENGINE_FOLDER=<Zarnith>  -DSCRATCH=<folder>
set(table_name PCD3DShaderTable.zo)
set(table ${GAME_FOLDER}/ObjectFiles/${table_name})
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/bin/Temp ${SCRATCH}/Log)
file(COPY ${GAME_FOLDER} ${ENGINE_FOLDER} DESTINATION ${SCRATCH})
get_filename_component(game_name ${GAME_FOLDER} NAME)
file(REMOVE ${SCRATCH}/${game_name}/ObjectFiles/${table_name})
foreach(word cacheshaderusage buildshaders)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ZARNITH_ROOT_FOLDER=${SCRATCH} ZARNITH_QUIET=1 ZARNITH_STARTUP_SECONDS=0
            ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null LP_NUM_THREADS=0 DISPLAY= WAYLAND_DISPLAY=
            ${PROGRAM} ${word}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velmora ${word} ended with ${status}:\n${output}")
  endif()
endforeach()
if(NOT EXISTS ${SCRATCH}/${game_name}/ObjectFiles/${table_name})
  message(FATAL_ERROR "velmora buildshaders saved no ${table_name}")
endif()
file(COPY_FILE ${SCRATCH}/${game_name}/ObjectFiles/${table_name} ${table})
file(REMOVE_RECURSE ${SCRATCH})
