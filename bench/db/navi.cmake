# The navigation guides after a snap on the 200,000-entity drawing of the snap benchmark.
add_executable(bench_db_navi ${CMAKE_CURRENT_LIST_DIR}/navi_bench.cpp)
tvan_defaults(bench_db_navi)
target_link_libraries(bench_db_navi PRIVATE TvanDB benchmark::benchmark_main)
