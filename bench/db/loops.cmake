# The automatic loop search on a 60 x 60 grid of lines with 500 arcs.
add_executable(bench_db_loops ${CMAKE_CURRENT_LIST_DIR}/loops_bench.cpp)
tvan_defaults(bench_db_loops)
target_link_libraries(bench_db_loops PRIVATE TvanDB benchmark::benchmark_main)
