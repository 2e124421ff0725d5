# Rate table, pickers and banner benchmarks. Included from bench/CMakeLists.txt,
# which has found the benchmark package.

add_executable(bench_core bench_core.cpp BenchRates.h)
target_link_libraries(bench_core PRIVATE vallumo_logic_en benchmark::benchmark vallumo_build_flags)

if(VALLUMO_BUILD_PROGRAMS)
    add_executable(bench_gui bench_gui.cpp BenchRates.h)
    target_link_libraries(bench_gui PRIVATE vallumo_program_en benchmark::benchmark vallumo_build_flags)
    target_compile_definitions(bench_gui PRIVATE
        VALLUMO_STARTER_RATES="${PROJECT_SOURCE_DIR}/resources/rates.dat"
        VALLUMO_STARTER_WORLD_RATES="${PROJECT_SOURCE_DIR}/resources/un-rates.dat")

    # The rate history chart: a series set and first painted, a cursor move.
    add_executable(bench_chart bench_chart.cpp)
    target_link_libraries(bench_chart PRIVATE vallumo_program_en benchmark::benchmark vallumo_build_flags)
endif()

add_executable(bench_banner bench_banner.cpp)
target_link_libraries(bench_banner PRIVATE vallumo_logic_en benchmark::benchmark vallumo_build_flags)

add_executable(bench_history bench_history.cpp)
target_link_libraries(bench_history PRIVATE vallumo_logic_en benchmark::benchmark vallumo_build_flags)
