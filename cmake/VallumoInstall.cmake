# Install rules: `cmake --install <build> --prefix P` lays out, with the
# GNUInstallDirs folders below P at their defaults (bin, share, share/man,
# share/doc/vallumo) and the program folder lib/vallumo:
#
#   P/lib/vallumo/english/Vallumo, P/lib/vallumo/english/rates.dat, .../un-rates.dat
#   P/lib/vallumo/german/Vallumo,  P/lib/vallumo/german/rates.dat, .../un-rates.dat
#   P/bin/vallumo -> ../lib/vallumo/english/Vallumo   (vallumo-de: german)
#   P/share/applications/org.example.Vallumo.{English,German}.desktop
#   P/share/icons/hicolor/<n>x<n>/apps/org.example.Vallumo.png
#   P/share/metainfo/org.example.Vallumo.metainfo.xml
#   P/share/man/man1/vallumo.1.gz, vallumo-de.1.gz -> vallumo.1.gz (English)
#   P/share/man/de/man1/vallumo-de.1.gz                (German)
#   P/share/doc/vallumo/copyright, changelog.gz
#
# Each edition keeps a folder of its own, as in the build tree, since its
# rate file and banner file are named after the folder of the executable. The
# launchers are links: the program finds its folder by resolving them.

include(GNUInstallDirs)
# GNUInstallDirs names the documentation folder after the project
# (share/doc/Vallumo); Debian names it after the package, share/doc/vallumo,
# where lintian looks for the copyright file. A CMAKE_INSTALL_DOCDIR given on
# the command line is taken as it is.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
    set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vallumo)
endif()
# The editions' folders: lib/vallumo, not below CMAKE_INSTALL_LIBDIR. For
# the prefix /usr, Debian's GNUInstallDirs (as debhelper does) makes LIBDIR
# lib/<multiarch triplet>, the folder where shared libraries of several
# architectures are installed side by side. A program's private files, its
# executables included, go into one folder of its own below /usr/lib (the
# FHS's /usr/lib/<package>, as Debian packages keep them), named alike on
# every architecture: the launchers and the manual pages name it.
set(VALLUMO_INSTALL_PROGRAMDIR lib/vallumo CACHE PATH
    "The editions' program folders, below the prefix (lib/vallumo)")
mark_as_advanced(VALLUMO_INSTALL_PROGRAMDIR)

set(VALLUMO_ICON_NAME org.example.Vallumo)
# The program icon in the sizes of the desktop's icon theme (installed, not
# built in).
set(VALLUMO_THEME_ICON_SIZES 16 24 32 48 64 128 256)
# Folders are made 0755, not group-writable under a umask of 002; a stricter
# umask still narrows them (mkdir applies it), so the package sets its modes
# again after CPack (PackageStarterTime.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# vallumo_install_edition(<suffix> <folder> <launcher>)
function(vallumo_install_edition suffix folder launcher)
    set(dir ${VALLUMO_INSTALL_PROGRAMDIR}/${folder})
    # The executables load no library of their own: no search path at all
    # rather than folders relative to them.
    set_target_properties(vallumo_${suffix} PROPERTIES INSTALL_RPATH "")
    install(TARGETS vallumo_${suffix} RUNTIME DESTINATION ${dir})
    # The starter rates keep the time they were set, so that the update label
    # tells their true age and the first start with network replaces them.
    set(names rates.dat un-rates.dat)
    list(TRANSFORM names PREPEND ${PROJECT_SOURCE_DIR}/resources/ OUTPUT_VARIABLE starters)
    install(FILES ${starters} DESTINATION ${dir})
    set(times "${VALLUMO_STARTER_RATES_TIME}" "${VALLUMO_STARTER_WORLD_RATES_TIME}")
    foreach(name time IN ZIP_LISTS names times)
        install(CODE "
            set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/${name}\")
            execute_process(COMMAND touch -m -d \"${time}\" \"\${file}\"
                            RESULT_VARIABLE result)
            if(result)
                message(FATAL_ERROR \"cannot set the time of \${file}\")
            endif()
        ")
    endforeach()
    # The launcher, a relative link made in the build tree and installed as
    # a link.
    set(link ${PROJECT_BINARY_DIR}/packaging/bin/${launcher})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/bin)
    file(RELATIVE_PATH target /${CMAKE_INSTALL_BINDIR} /${dir}/Vallumo)
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The manual pages and the changelog, compressed as Debian wants them:
# gzip -n stores no name and no time, so the same text gives the same bytes.
# (source: a path below the source tree, or an absolute one)
find_program(VALLUMO_GZIP gzip)
mark_as_advanced(VALLUMO_GZIP)
set(VALLUMO_COMPRESSED_DOCS)
function(vallumo_compress source output)
    set(out ${PROJECT_BINARY_DIR}/packaging/${output})
    get_filename_component(out_dir ${out} DIRECTORY)
    get_filename_component(in ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${VALLUMO_GZIP} -9nc ${in} > ${out}
        DEPENDS ${in}
        COMMENT "Compressing ${source}")
    set(VALLUMO_COMPRESSED_DOCS ${VALLUMO_COMPRESSED_DOCS} ${out} PARENT_SCOPE)
endfunction()

# The manual pages name the addresses this build fetches from: the rate
# address (empty stands for the server's), the UN's rates (none when empty)
# and the server of the banner set.
if(VALLUMO_RATES_URL STREQUAL "")
    set(VALLUMO_MAN_RATES_URL "${VALLUMO_SERVER_URL}/ezb/c_rates.php")
else()
    set(VALLUMO_MAN_RATES_URL "${VALLUMO_RATES_URL}")
endif()
set(VALLUMO_MAN_WORLD_RATES "")
set(VALLUMO_MAN_WORLD_RATES_DE "")
if(NOT VALLUMO_WORLD_RATES_URL STREQUAL "")
    set(VALLUMO_MAN_WORLD_RATES ".TP\n.I ${VALLUMO_WORLD_RATES_URL}\nfor the UN's monthly operational rates of the currencies the rate file\nlacks, when the kept table is older than eight hours and was set before\nthe current month.\n")
    set(VALLUMO_MAN_WORLD_RATES_DE ".TP\n.I ${VALLUMO_WORLD_RATES_URL}\nfür die monatlichen Kurse der UN für die Währungen, die der Kursdatei\nfehlen, wenn die gehaltene Tabelle älter als acht Stunden ist und vor dem\nlaufenden Monat galt.\n")
endif()
set(VALLUMO_MAN_HISTORY "")
set(VALLUMO_MAN_HISTORY_DE "")
if(NOT VALLUMO_HISTORY_URL STREQUAL "")
    set(VALLUMO_MAN_HISTORY ".TP\n.I ${VALLUMO_HISTORY_URL}\nfor the central bank's rates of the last 90 days, kept and grown into a\nhistory of up to ten years, when the kept history is older than eight hours.\n")
    set(VALLUMO_MAN_HISTORY_DE ".TP\n.I ${VALLUMO_HISTORY_URL}\nfür die Kurse der Zentralbank der letzten 90 Tage, gehalten und zu einem\nVerlauf von bis zu zehn Jahren ergänzt, wenn der gehaltene Verlauf älter\nals acht Stunden ist.\n")
endif()
foreach(kind RATES SERVER)
    if(kind STREQUAL "RATES")
        set(url "${VALLUMO_MAN_RATES_URL}")
    else()
        set(url "${VALLUMO_SERVER_URL}")
    endif()
    if(url MATCHES "^[Hh][Tt][Tt][Pp][Ss]:")
        set(VALLUMO_MAN_${kind}_SCHEME https)
        set(VALLUMO_MAN_${kind}_SCHEME_DE https)
    else()
        set(VALLUMO_MAN_${kind}_SCHEME "plain http")
        set(VALLUMO_MAN_${kind}_SCHEME_DE "einfaches http")
    endif()
endforeach()
function(vallumo_manual_page source output)
    set(page ${PROJECT_BINARY_DIR}/packaging/man-source/${output})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${source} ${page} @ONLY)
    vallumo_compress(${page} man/${output}.gz)
    set(VALLUMO_COMPRESSED_DOCS ${VALLUMO_COMPRESSED_DOCS} PARENT_SCOPE)
endfunction()

if(VALLUMO_BUILD_PROGRAMS)
    vallumo_install_edition(en english vallumo)
    install(FILES packaging/org.example.Vallumo.English.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    if(VALLUMO_BUILD_GERMAN)
        vallumo_install_edition(de german vallumo-de)
        install(FILES packaging/org.example.Vallumo.German.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    endif()

    foreach(size IN LISTS VALLUMO_THEME_ICON_SIZES)
        install(FILES resources/icon_${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${VALLUMO_ICON_NAME}.png)
    endforeach()

    # The English page covers both commands; the German edition's page is
    # in German, where man finds it for a German locale, and its English
    # name leads to the English page.
    vallumo_manual_page(vallumo.1.in vallumo.1)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/man/vallumo.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    if(VALLUMO_BUILD_GERMAN)
        vallumo_manual_page(vallumo-de.1.in de/vallumo-de.1)
        install(FILES ${PROJECT_BINARY_DIR}/packaging/man/de/vallumo-de.1.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
        set(link ${PROJECT_BINARY_DIR}/packaging/man/vallumo-de.1.gz)
        file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/man)
        file(CREATE_LINK vallumo.1.gz ${link} SYMBOLIC)
        install(FILES ${link} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
    vallumo_compress(packaging/changelog doc/changelog.gz)
    add_custom_target(vallumo_docs ALL DEPENDS ${VALLUMO_COMPRESSED_DOCS})
    install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/packaging/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})

    configure_file(packaging/org.example.Vallumo.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/packaging/org.example.Vallumo.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/org.example.Vallumo.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
