# Entity group: adding a million lines and the extent and counter queries over them.
add_executable(bench_db_group ${CMAKE_CURRENT_LIST_DIR}/group_bench.cpp)
tvan_defaults(bench_db_group)
target_link_libraries(bench_db_group PRIVATE TvanDB benchmark::benchmark_main)
