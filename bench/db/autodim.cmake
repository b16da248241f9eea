# The automatic-dimension point search over 20,000 lines, circles and arcs.
add_executable(bench_db_autodim ${CMAKE_CURRENT_LIST_DIR}/autodim_bench.cpp)
tvan_defaults(bench_db_autodim)
target_link_libraries(bench_db_autodim PRIVATE TvanDB benchmark::benchmark_main)
