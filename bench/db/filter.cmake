# Selection and display tests over a 200,000-entity drawing beside a bare loop over the attributes.
add_executable(bench_db_filter ${CMAKE_CURRENT_LIST_DIR}/filter_bench.cpp)
tvan_defaults(bench_db_filter)
target_link_libraries(bench_db_filter PRIVATE TvanDB benchmark::benchmark_main)
