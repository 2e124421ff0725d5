# vallumo_add_edition(<suffix> <folder>)
#
# Builds one edition: the libraries vallumo_core_<suffix> (no widgets) and
# vallumo_gui_<suffix> (windows and controls), and the executable
# <folder>/Vallumo. Each edition has its own folder because the rate file and
# the banner file live beside the executable.
function(vallumo_add_edition suffix folder)
    if(suffix STREQUAL "de")
        set(edition_define VALLUMO_EDITION_GERMAN=1)
    else()
        set(edition_define VALLUMO_EDITION_ENGLISH=1)
    endif()

    set(core vallumo_core_${suffix})
    add_library(${core} STATIC ${VALLUMO_CORE_SOURCES})
    target_compile_definitions(${core} PUBLIC ${edition_define})
    target_include_directories(${core} PUBLIC
        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${core} PUBLIC Qt6::Core Qt6::Gui PRIVATE PNG::PNG)
    # libcurl is loaded at run time (online/U_CurlLibrary.cpp): only its
    # headers are used here.
    target_include_directories(${core} PRIVATE
        $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)

    if(NOT VALLUMO_BUILD_PROGRAMS)
        return()
    endif()

    set(gui vallumo_gui_${suffix})
    add_library(${gui} STATIC ${VALLUMO_GUI_SOURCES})
    target_link_libraries(${gui} PUBLIC ${core} Qt6::Widgets)
    qt_add_resources(${gui} vallumo_pictures_${suffix}
        PREFIX "/"
        BASE resources
        FILES ${VALLUMO_PICTURES})

    set(exe vallumo_${suffix})
    qt_add_executable(${exe} WIN32 app/main.cpp)
    target_link_libraries(${exe} PRIVATE ${gui})
    set_target_properties(${exe} PROPERTIES
        OUTPUT_NAME Vallumo
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})

    # A first start without network still converts: lay the starter rate file
    # beside the executable, dated the day its rates were set, unless a rate
    # file is there already (a fetched one is never overwritten).
    add_custom_command(TARGET ${exe} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE=${PROJECT_SOURCE_DIR}/resources/rates.dat
            -DTARGET=${PROJECT_BINARY_DIR}/${folder}/rates.dat
            -P ${PROJECT_SOURCE_DIR}/cmake/InstallStarterRates.cmake
        VERBATIM)
endfunction()
