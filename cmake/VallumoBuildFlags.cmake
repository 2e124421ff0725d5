# vallumo_build_flags: what every target of this project compiles and links
# with, and nothing else does: the warning level, the definitions the sources
# are written for, and the hardening (VallumoHardening.cmake). Each library,
# executable, test, benchmark, fuzzer and build tool links it PRIVATE; the
# flags a packager or user gives (CMAKE_CXX_FLAGS, CXXFLAGS, LDFLAGS) apply
# to the whole build as CMake makes them.

add_library(vallumo_build_flags INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(vallumo_build_flags INTERFACE -Wall -Wextra -Wpedantic)
endif()
# Every connection names the object whose life it is bound to.
target_compile_definitions(vallumo_build_flags INTERFACE QT_NO_CONTEXTLESS_CONNECT)

include(${CMAKE_CURRENT_LIST_DIR}/VallumoHardening.cmake)

# vallumo_add_library(<name> <source>...): one of the program's static
# libraries, the sources of one folder. Its headers are included by their
# path below the source tree ("core/U_Rates.h").
function(vallumo_add_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE vallumo_build_flags)
endfunction()
