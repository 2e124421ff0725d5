# The names of every ISO 4217 currency, in English and German, come from
# Debian's iso-codes (a build dependency, not a run-time one): at build time
# vallumo_pack_currency_names turns its list and German catalogue into a
# source of plain tables that the target compiles in. A cross build runs the
# tool through CMAKE_CROSSCOMPILING_EMULATOR, as it runs the picture packer;
# the two files are the same on every architecture.

set(VALLUMO_ISO_4217_JSON "/usr/share/iso-codes/json/iso_4217.json" CACHE FILEPATH
    "ISO 4217 currency list of iso-codes")
set(VALLUMO_ISO_4217_GERMAN "/usr/share/locale/de/LC_MESSAGES/iso_4217.mo" CACHE FILEPATH
    "German translations of the ISO 4217 currency names (iso-codes)")
foreach(file VALLUMO_ISO_4217_JSON VALLUMO_ISO_4217_GERMAN)
    if(NOT EXISTS "${${file}}")
        message(FATAL_ERROR "${${file}} is missing: install Debian's iso-codes "
                            "(bash scripts/setup.sh) or set ${file}")
    endif()
endforeach()

function(vallumo_add_currency_names target)
    add_executable(vallumo_pack_currency_names ${PROJECT_SOURCE_DIR}/tools/pack_currency_names.cpp)
    target_link_libraries(vallumo_pack_currency_names PRIVATE Qt6::Core vallumo_build_flags)
    set(names ${PROJECT_BINARY_DIR}/generated/data/U_CurrencyNames.cpp)
    add_custom_command(OUTPUT ${names}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/data
        COMMAND vallumo_pack_currency_names ${names}
                ${VALLUMO_ISO_4217_JSON} ${VALLUMO_ISO_4217_GERMAN}
        DEPENDS vallumo_pack_currency_names ${VALLUMO_ISO_4217_JSON} ${VALLUMO_ISO_4217_GERMAN}
        COMMENT "Writing the currency names of iso-codes"
        VERBATIM)
    add_custom_target(vallumo_currency_names DEPENDS ${names})
    add_dependencies(${target} vallumo_currency_names)
    target_sources(${target} PRIVATE ${names})
endfunction()
