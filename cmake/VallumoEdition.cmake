# The program is compiled once, one static library per folder (core/,
# data/, online/, controls/, about/, details/, main/, app/; README,
# "Layout"), and each edition adds one object.
#
# vallumo_add_edition(<suffix> <folder>) adds one edition:
#   vallumo_edition_<suffix>  the object that answers Edition(), the only
#                             source compiled per edition;
#   vallumo_logic_<suffix>    link set: the libraries without widgets
#                             (core, data, online) plus that object, for
#                             what builds without the programs (fuzzers,
#                             the core benchmarks);
#   vallumo_program_<suffix>  link set: every library plus that object;
#   <folder>/Vallumo          the executable, a main() and a link line.
# Each edition has its own folder because the rate file and the banner file
# live beside the executable.

function(vallumo_add_edition suffix folder)
    if(suffix STREQUAL "de")
        set(edition_define VALLUMO_EDITION_GERMAN=1)
    else()
        set(edition_define VALLUMO_EDITION_ENGLISH=1)
    endif()

    add_library(vallumo_edition_${suffix} OBJECT ${PROJECT_SOURCE_DIR}/app/EditionChoice.cpp)
    target_compile_definitions(vallumo_edition_${suffix} PRIVATE ${edition_define})
    target_link_libraries(vallumo_edition_${suffix} PRIVATE vallumo_core vallumo_build_flags)

    # The object goes onto the link line of everything that links the set,
    # directly or through another target.
    add_library(vallumo_logic_${suffix} INTERFACE)
    target_link_libraries(vallumo_logic_${suffix} INTERFACE
        $<TARGET_OBJECTS:vallumo_edition_${suffix}> vallumo_online vallumo_data vallumo_core)

    if(NOT VALLUMO_BUILD_PROGRAMS)
        return()
    endif()

    add_library(vallumo_program_${suffix} INTERFACE)
    target_link_libraries(vallumo_program_${suffix} INTERFACE
        vallumo_app vallumo_main vallumo_about vallumo_details vallumo_controls
        vallumo_logic_${suffix})

    set(exe vallumo_${suffix})
    qt_add_executable(${exe} WIN32 ${PROJECT_SOURCE_DIR}/app/main.cpp)
    target_link_libraries(${exe} PRIVATE vallumo_program_${suffix} vallumo_build_flags)
    set_target_properties(${exe} PROPERTIES
        OUTPUT_NAME Vallumo
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})

    # A first start without network still converts: lay the starter rate file
    # and the starter UN table beside the executable, each dated the day its
    # rates were set, unless one is there already (a fetched one is never
    # overwritten).
    add_custom_command(TARGET ${exe} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE=${PROJECT_SOURCE_DIR}/resources/rates.dat
            -DTARGET=${PROJECT_BINARY_DIR}/${folder}/rates.dat
            "-DTIME=${VALLUMO_STARTER_RATES_TIME}"
            -P ${PROJECT_SOURCE_DIR}/cmake/InstallStarterRates.cmake
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE=${PROJECT_SOURCE_DIR}/resources/un-rates.dat
            -DTARGET=${PROJECT_BINARY_DIR}/${folder}/un-rates.dat
            "-DTIME=${VALLUMO_STARTER_WORLD_RATES_TIME}"
            -P ${PROJECT_SOURCE_DIR}/cmake/InstallStarterRates.cmake
        VERBATIM)
endfunction()
