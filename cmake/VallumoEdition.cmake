# The program is compiled once: vallumo_core (no widgets) and vallumo_gui
# (windows and controls) hold every source but the edition choice.
#
# vallumo_add_edition(<suffix> <folder>) then adds one edition:
#   vallumo_edition_<suffix>  the object that answers Edition(), the only
#                             source compiled per edition;
#   vallumo_core_<suffix>     link set: vallumo_core plus that object;
#   vallumo_gui_<suffix>      link set: vallumo_gui plus vallumo_core_<suffix>;
#   <folder>/Vallumo          the executable, a main() and a link line.
# Each edition has its own folder because the rate file and the banner file
# live beside the executable.

function(vallumo_add_libraries)
    add_library(vallumo_core STATIC ${VALLUMO_CORE_SOURCES})
    target_include_directories(vallumo_core PUBLIC
        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(vallumo_core PUBLIC Qt6::Core Qt6::Gui PRIVATE PNG::PNG)
    # libcurl is loaded at run time (online/U_CurlLibrary.cpp): only its
    # headers are used here.
    target_include_directories(vallumo_core PRIVATE
        $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
    vallumo_add_currency_names(vallumo_core)

    if(NOT VALLUMO_BUILD_PROGRAMS)
        return()
    endif()
    add_library(vallumo_gui STATIC ${VALLUMO_GUI_SOURCES})
    target_link_libraries(vallumo_gui PUBLIC vallumo_core Qt6::Widgets)

    # The built-in pictures, decoded at build time into a source of ready
    # pixels; the packer runs on the build machine.
    add_executable(vallumo_pack_pictures tools/pack_pictures.cpp)
    target_link_libraries(vallumo_pack_pictures PRIVATE Qt6::Gui)
    # Ninja makes an output's folder, Make does not: the command makes it.
    set(packed ${PROJECT_BINARY_DIR}/generated/controls/U_PictureData.cpp)
    add_custom_command(OUTPUT ${packed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/controls
        COMMAND vallumo_pack_pictures ${packed} ${PROJECT_SOURCE_DIR}/resources
                ${VALLUMO_PICTURE_NAMES}
        DEPENDS vallumo_pack_pictures ${VALLUMO_PICTURES}
        COMMENT "Packing the built-in pictures"
        VERBATIM)
    # A target of its own, so that the generated source can be built alone
    # (the suite builds it with Make's rules).
    add_custom_target(vallumo_picture_data DEPENDS ${packed})
    add_dependencies(vallumo_gui vallumo_picture_data)
    target_sources(vallumo_gui PRIVATE ${packed})
endfunction()

function(vallumo_add_edition suffix folder)
    if(suffix STREQUAL "de")
        set(edition_define VALLUMO_EDITION_GERMAN=1)
    else()
        set(edition_define VALLUMO_EDITION_ENGLISH=1)
    endif()

    add_library(vallumo_edition_${suffix} OBJECT app/EditionChoice.cpp)
    target_compile_definitions(vallumo_edition_${suffix} PRIVATE ${edition_define})
    target_link_libraries(vallumo_edition_${suffix} PRIVATE Qt6::Core)
    target_include_directories(vallumo_edition_${suffix} PRIVATE ${PROJECT_SOURCE_DIR})

    # The object goes onto the link line of everything that links the set,
    # directly or through another target.
    add_library(vallumo_core_${suffix} INTERFACE)
    target_link_libraries(vallumo_core_${suffix} INTERFACE
        $<TARGET_OBJECTS:vallumo_edition_${suffix}> vallumo_core)

    if(NOT VALLUMO_BUILD_PROGRAMS)
        return()
    endif()

    add_library(vallumo_gui_${suffix} INTERFACE)
    target_link_libraries(vallumo_gui_${suffix} INTERFACE vallumo_gui vallumo_core_${suffix})

    set(exe vallumo_${suffix})
    qt_add_executable(${exe} WIN32 app/main.cpp)
    target_link_libraries(${exe} PRIVATE vallumo_gui_${suffix})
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
