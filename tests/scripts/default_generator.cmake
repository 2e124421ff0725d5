# cmake -DSOURCE=<source folder> -P default_generator.cmake
#
# Configures the project with the default generator (Unix Makefiles) and its
# default options in a scratch folder, and builds the targets whose rules
# write generated sources: Make makes no folder for a command's output, so a
# rule that relies on it fails here first.
if(NOT SOURCE)
    message(FATAL_ERROR "usage: cmake -DSOURCE=<source folder> -P default_generator.cmake")
endif()

execute_process(COMMAND mktemp -d --tmpdir vallumo-make.XXXXXX
                OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "cannot make a scratch folder")
endif()

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${scratch} RESULT_VARIABLE result)
    if(result)
        file(REMOVE_RECURSE ${scratch})
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

# No build type, no preset, no option: what a plain
# `cmake -S . -B build && cmake --build build` does.
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${scratch}/build -G "Unix Makefiles")
run(${CMAKE_COMMAND} --build ${scratch}/build --target vallumo_picture_data vallumo_currency_names)
file(REMOVE_RECURSE ${scratch})
