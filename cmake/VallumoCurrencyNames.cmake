# The names of the currencies, in English and German, and the countries that
# use each come from the Unicode locale data (CLDR) of ICU, and, where CLDR
# has no name, from Debian's iso-codes: build dependencies, not run-time
# ones. At build time vallumo_pack_currency_names, which links ICU, turns them
# into a source of plain tables that the target compiles in; the program
# itself never links ICU. A cross build builds the tool for the target (with
# the target's ICU) and runs it through CMAKE_CROSSCOMPILING_EMULATOR, as it
# runs the picture packer; the iso-codes files are the same on every
# architecture.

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

find_package(ICU REQUIRED COMPONENTS uc)

function(vallumo_add_currency_names target)
    add_executable(vallumo_pack_currency_names ${PROJECT_SOURCE_DIR}/tools/pack_currency_names.cpp)
    target_link_libraries(vallumo_pack_currency_names PRIVATE Qt6::Core ICU::uc vallumo_build_flags)
    set(names ${PROJECT_BINARY_DIR}/generated/data/U_CurrencyNames.cpp)
    add_custom_command(OUTPUT ${names}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/data
        COMMAND vallumo_pack_currency_names ${names}
                ${VALLUMO_ISO_4217_JSON} ${VALLUMO_ISO_4217_GERMAN}
        DEPENDS vallumo_pack_currency_names ${VALLUMO_ISO_4217_JSON} ${VALLUMO_ISO_4217_GERMAN}
        COMMENT "Writing the currency names of CLDR and iso-codes"
        VERBATIM)
    add_custom_target(vallumo_currency_names DEPENDS ${names})
    add_dependencies(${target} vallumo_currency_names)
    target_sources(${target} PRIVATE ${names})
endfunction()
