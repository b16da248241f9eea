# One automatic snap on a 200,000-entity drawing beside a bare loop over the cached boxes.
add_executable(bench_db_snap ${CMAKE_CURRENT_LIST_DIR}/snap_bench.cpp)
tvan_defaults(bench_db_snap)
target_link_libraries(bench_db_snap PRIVATE TvanDB benchmark::benchmark_main)
