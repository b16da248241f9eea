# Trim figures: 20,000 lines under 50 mask blocks (target: under 300 ms for the build).
add_executable(bench_db_trim ${CMAKE_CURRENT_LIST_DIR}/trim_bench.cpp)
tvan_defaults(bench_db_trim)
target_link_libraries(bench_db_trim PRIVATE TvanDB benchmark::benchmark_main)
