# The Debian package: `cpack -G DEB` in the build folder makes
# vallumo_<version>_<arch>.deb from the install rules (VallumoInstall.cmake),
# installed under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vallumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vallumo developers <vallumo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "currency calculator for the euro reference rates")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VALLUMO_SERVER_URL})
# The summary is the package's one-line synopsis; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION
    "Two amount fields and two currency pickers: typing an amount, stepping it
or choosing another currency converts it into the other currency at once,
in either direction. The rates are fetched anew at start-up when they are
older than eight hours; each user keeps the fetched files in their own data
folder. English (vallumo) and German (vallumo-de) editions.")
# The libraries the executables link are found by dpkg-shlibdeps. libcurl
# is loaded at run time (online/U_CurlLibrary.cpp), where no tool sees it:
# its soname libcurl.so.4 comes with libcurl4, and the protocol options that
# the downloads set need 7.85.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
# The German edition's standard buttons, the faces that stand in for the
# layout's Windows fonts (the about window loads Wine's Tahoma from
# fonts-wine when it is there), and Qt's Wayland platform, without which a
# Wayland session runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-liberation, fonts-dejavu-core, fonts-wine, qt6-wayland")
# A cross build (cmake/toolchains/) packs for the target's architecture,
# not the build machine's that CPack would ask dpkg for.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()


# The starter rate files keep their publishing time in the package, also when
# SOURCE_DATE_EPOCH is set (cmake/PackageStarterTime.cmake).
set(CPACK_VALLUMO_STARTER_RATES usr/${VALLUMO_INSTALL_PROGRAMDIR}/english/rates.dat)
if(VALLUMO_BUILD_GERMAN)
    list(APPEND CPACK_VALLUMO_STARTER_RATES usr/${VALLUMO_INSTALL_PROGRAMDIR}/german/rates.dat)
endif()
set(CPACK_VALLUMO_STARTER_RATES_TIME ${VALLUMO_STARTER_RATES_TIME})
set(CPACK_VALLUMO_STARTER_WORLD_RATES usr/${VALLUMO_INSTALL_PROGRAMDIR}/english/un-rates.dat)
if(VALLUMO_BUILD_GERMAN)
    list(APPEND CPACK_VALLUMO_STARTER_WORLD_RATES usr/${VALLUMO_INSTALL_PROGRAMDIR}/german/un-rates.dat)
endif()
set(CPACK_VALLUMO_STARTER_WORLD_RATES_TIME ${VALLUMO_STARTER_WORLD_RATES_TIME})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStarterTime.cmake)

include(CPack)
