# Copies a starter file (the rate file, the UN table) to TARGET unless one is
# already there, and gives the copy TIME, the instant its rates were set, so
# that the update label tells their true age and the first start with
# network replaces them.
if(EXISTS "${TARGET}")
    return()
endif()
get_filename_component(target_dir "${TARGET}" DIRECTORY)
get_filename_component(source_name "${SOURCE}" NAME)
get_filename_component(target_name "${TARGET}" NAME)
file(COPY "${SOURCE}" DESTINATION "${target_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT source_name STREQUAL target_name)
    file(RENAME "${target_dir}/${source_name}" "${TARGET}")
endif()
find_program(TOUCH touch)
if(TOUCH)
    execute_process(COMMAND ${TOUCH} -m -d "${TIME}" "${TARGET}")
endif()
