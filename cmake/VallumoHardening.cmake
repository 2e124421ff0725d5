# Hardened executables for every build that ships: stack protector, format
# checks, fortified C library calls, read-only relocations bound at start
# (-z relro -z now), position-independent executables, and where the compiler
# has them stack clash and control-flow protection. Included by
# VallumoBuildFlags.cmake: what is added here goes onto vallumo_build_flags,
# so onto this project's targets alone.
#
# The flags given come first. A Debian package build passes what
# dpkg-buildflags prints (scripts/buildflags.sh, which the scripts that make
# the package source before they configure): CXXFLAGS, with CPPFLAGS, and
# LDFLAGS, which CMake takes into CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS
# when it first configures a build folder. A feature that the given flags
# name, on or off (-fstack-protector-strong, -fno-stack-protector,
# -D_FORTIFY_SOURCE=3, -Wl,-z,lazy...), is theirs and nothing is added for
# it; a feature they do not name is added here. So a plain build, given no
# flags, is hardened as well, and a packager's choice is never overridden.
#
# Off (VALLUMO_HARDENING) for the sanitizer and fuzzer builds, whose
# instrumentation has its own checks. _FORTIFY_SOURCE needs optimisation, so
# it is not added to Debug or to builds without a build type.

option(VALLUMO_HARDENING "Build hardened executables (stack protector, fortify, relro, now, PIE)" ON)
if(NOT VALLUMO_HARDENING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
endif()

# What the compiler and the linker are given, padded so that a pattern can
# ask for a flag's end.
string(TOUPPER "${CMAKE_BUILD_TYPE}" vallumo_build_type)
set(vallumo_given_compile " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${vallumo_build_type}} ")
set(vallumo_given_link
    " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${vallumo_build_type}} ")

set(vallumo_added_compile)
set(vallumo_added_fortify)
set(vallumo_added_link)
set(vallumo_given_features)
include(CheckCXXCompilerFlag)

# vallumo_harden(<feature> <given flags> <pattern> <kind> <flag>...): adds
# the flags to the compile (COMPILE) or link (LINK) options unless the given
# flags match the pattern; a compile flag the compiler lacks is left out.
macro(vallumo_harden feature given pattern kind)
    if("${${given}}" MATCHES "${pattern}")
        list(APPEND vallumo_given_features ${feature})
    elseif("${kind}" STREQUAL "COMPILE_IF_SUPPORTED")
        foreach(flag ${ARGN})
            string(MAKE_C_IDENTIFIER "VALLUMO_HAS${flag}" supported)
            check_cxx_compiler_flag(${flag} ${supported})
            if(${supported})
                list(APPEND vallumo_added_compile ${flag})
            endif()
        endforeach()
    elseif("${kind}" STREQUAL "COMPILE")
        list(APPEND vallumo_added_compile ${ARGN})
    elseif("${kind}" STREQUAL "FORTIFY")
        list(APPEND vallumo_added_fortify ${ARGN})
    else()
        list(APPEND vallumo_added_link ${ARGN})
    endif()
endmacro()

vallumo_harden(stackprotector vallumo_given_compile "-f(no-)?stack-protector" COMPILE
    -fstack-protector-strong)
vallumo_harden(format vallumo_given_compile "format-security" COMPILE
    -Wformat -Werror=format-security)
vallumo_harden(fortify vallumo_given_compile "[DU] *_FORTIFY_SOURCE" FORTIFY
    -D_FORTIFY_SOURCE=2)
# Stack clash protection, and control-flow protection on x86 (which an
# executable only keeps when the C library's start files have it too; Debian
# 12's do not). ARM's branch protection is its counterpart there.
vallumo_harden(stackclash vallumo_given_compile "-f(no-)?stack-clash-protection"
    COMPILE_IF_SUPPORTED -fstack-clash-protection)
vallumo_harden(cfprotection vallumo_given_compile "-f(no-)?cf-protection|-mbranch-protection"
    COMPILE_IF_SUPPORTED -fcf-protection)
vallumo_harden(relro vallumo_given_link "relro" LINK -Wl,-z,relro)
vallumo_harden(bindnow vallumo_given_link "-z[ ,]?(now|lazy)[ ,]" LINK -Wl,-z,now)

target_compile_options(vallumo_build_flags INTERFACE ${vallumo_added_compile}
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${vallumo_added_fortify}>")
target_link_options(vallumo_build_flags INTERFACE ${vallumo_added_link})

# Position-independent executables: -fPIE and -pie on every target that links
# vallumo_build_flags, unless the given flags say otherwise.
if(vallumo_given_compile MATCHES "-f(no-)?(pie|PIE)[ =]"
   OR vallumo_given_link MATCHES " -(no-)?pie ")
    list(APPEND vallumo_given_features pie)
else()
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set_property(TARGET vallumo_build_flags PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
    set(vallumo_added_pie PIE)
endif()

set(vallumo_added_text ${vallumo_added_compile})
if(vallumo_added_fortify)
    list(APPEND vallumo_added_text "${vallumo_added_fortify} (optimised builds)")
endif()
list(APPEND vallumo_added_text ${vallumo_added_link} ${vallumo_added_pie})
list(JOIN vallumo_added_text " " vallumo_added_text)
message(STATUS "Hardening added: ${vallumo_added_text}")
if(vallumo_given_features)
    list(JOIN vallumo_given_features ", " vallumo_given_text)
    message(STATUS "Hardening as the given flags set it: ${vallumo_given_text}")
endif()
