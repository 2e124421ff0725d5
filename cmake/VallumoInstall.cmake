# Install rules: `cmake --install <build> --prefix P` lays out
#
#   P/lib/vallumo/english/Vallumo, P/lib/vallumo/english/rates.dat
#   P/lib/vallumo/german/Vallumo,  P/lib/vallumo/german/rates.dat
#   P/bin/vallumo -> ../lib/vallumo/english/Vallumo   (vallumo-de: german)
#   P/share/applications/org.example.Vallumo.{English,German}.desktop
#   P/share/icons/hicolor/<n>x<n>/apps/org.example.Vallumo.png
#   P/share/metainfo/org.example.Vallumo.metainfo.xml
#
# Each edition keeps a folder of its own, as in the build tree, since its
# rate file and banner file are named after the folder of the executable. The
# launchers are links: the program finds its folder by resolving them.

set(VALLUMO_ICON_NAME org.example.Vallumo)
set(VALLUMO_PROGRAM_DIR lib/vallumo)

# vallumo_install_edition(<suffix> <folder> <launcher>)
function(vallumo_install_edition suffix folder launcher)
    set(dir ${VALLUMO_PROGRAM_DIR}/${folder})
    # The executables load no library of their own: no search path at all
    # rather than folders relative to them.
    set_target_properties(vallumo_${suffix} PROPERTIES INSTALL_RPATH "")
    install(TARGETS vallumo_${suffix} RUNTIME DESTINATION ${dir})
    # The starter rates keep the time they were set (6 July 2026, 16:00
    # local), so that the update label tells their true age and the first
    # start with network replaces them.
    install(FILES ${PROJECT_SOURCE_DIR}/resources/rates.dat DESTINATION ${dir})
    install(CODE "
        set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        execute_process(COMMAND touch -m -t 202607061600.00 \"\${root}/${dir}/rates.dat\"
                        RESULT_VARIABLE result)
        if(result)
            message(FATAL_ERROR \"cannot set the time of \${root}/${dir}/rates.dat\")
        endif()
        file(MAKE_DIRECTORY \"\${root}/bin\")
        file(CREATE_LINK ../${dir}/Vallumo \"\${root}/bin/${launcher}\" SYMBOLIC)
        message(STATUS \"Installing: \${root}/bin/${launcher} -> ../${dir}/Vallumo\")
    ")
endfunction()

if(VALLUMO_BUILD_PROGRAMS)
    vallumo_install_edition(en english vallumo)
    install(FILES packaging/org.example.Vallumo.English.desktop DESTINATION share/applications)
    if(VALLUMO_BUILD_GERMAN)
        vallumo_install_edition(de german vallumo-de)
        install(FILES packaging/org.example.Vallumo.German.desktop
                DESTINATION share/applications)
    endif()

    foreach(size IN LISTS VALLUMO_THEME_ICON_SIZES)
        install(FILES resources/icon_${size}.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps
                RENAME ${VALLUMO_ICON_NAME}.png)
    endforeach()

    configure_file(packaging/org.example.Vallumo.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/packaging/org.example.Vallumo.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/org.example.Vallumo.metainfo.xml
            DESTINATION share/metainfo)
endif()
