# Picking by a point on a 200,000-entity drawing beside a bare loop over the cached boxes.
add_executable(bench_db_select ${CMAKE_CURRENT_LIST_DIR}/select_bench.cpp)
tvan_defaults(bench_db_select)
target_link_libraries(bench_db_select PRIVATE TvanDB benchmark::benchmark_main)
