# Copies the starter rate file to TARGET unless a rate file is already there,
# and gives the copy the time its rates were published (6 July 2026, 16:00
# in Frankfurt, 14:00 UTC), so that the update label tells their true age.
if(EXISTS "${TARGET}")
    return()
endif()
get_filename_component(target_dir "${TARGET}" DIRECTORY)
get_filename_component(source_name "${SOURCE}" NAME)
file(COPY "${SOURCE}" DESTINATION "${target_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT source_name STREQUAL "rates.dat")
    file(RENAME "${target_dir}/${source_name}" "${TARGET}")
endif()
find_program(TOUCH touch)
if(TOUCH)
    execute_process(COMMAND ${TOUCH} -m -d "2026-07-06 14:00:00 UTC" "${TARGET}")
endif()
