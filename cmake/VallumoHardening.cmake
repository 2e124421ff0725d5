# Hardened executables for every build that ships: stack protector, fortified
# C library calls, read-only relocations bound at start (-z relro -z now),
# position-independent executables, and where the compiler has them stack
# clash and control-flow protection.
#
# The flags come from dpkg-buildflags where it exists, with every hardening
# feature on, so that the build hardens as the distribution does; elsewhere
# the same flags are set here. Only the hardening flags are taken: the build
# type keeps its own optimisation and debug information, and the
# distribution's -ffile-prefix-map names the folder it was asked in.
# Off for the sanitizer and fuzzer builds, whose instrumentation has its own
# checks. _FORTIFY_SOURCE needs optimisation, so it is left out of Debug and
# of builds without a build type.

option(VALLUMO_HARDENING "Build hardened executables (stack protector, fortify, relro, now, PIE)" ON)
if(NOT VALLUMO_HARDENING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
endif()

find_program(VALLUMO_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(VALLUMO_DPKG_BUILDFLAGS)

function(vallumo_hardening_flags variable default)
    set(flags ${default})
    if(VALLUMO_DPKG_BUILDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${VALLUMO_DPKG_BUILDFLAGS} --get ${variable}
            OUTPUT_VARIABLE queried OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE result)
        if(result EQUAL 0)
            separate_arguments(queried UNIX_COMMAND "${queried}")
            list(FILTER queried EXCLUDE REGEX "^-g|^-O|prefix-map=")
            set(flags ${queried})
        endif()
    endif()
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

vallumo_hardening_flags(CPPFLAGS "-D_FORTIFY_SOURCE=2")
vallumo_hardening_flags(CXXFLAGS "-fstack-protector-strong;-Wformat;-Werror=format-security")
vallumo_hardening_flags(LDFLAGS "-Wl,-z,relro;-Wl,-z,now")

# What newer dpkg-buildflags add on their own: stack clash protection, and
# control-flow protection on x86 (which an executable only keeps when the C
# library's start files have it too; Debian 12's do not).
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VALLUMO_HAS${flag}" supported)
    if(NOT flag IN_LIST CXXFLAGS AND NOT "${CXXFLAGS}" MATCHES "${flag}=")
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported})
            list(APPEND CXXFLAGS ${flag})
        endif()
    endif()
endforeach()

set(fortify ${CPPFLAGS})
list(FILTER fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
add_compile_options(${CPPFLAGS} ${CXXFLAGS}
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${fortify}>")
add_link_options(${LDFLAGS})

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening: ${CPPFLAGS} ${CXXFLAGS} ${fortify} (optimised builds); ${LDFLAGS}; PIE")
