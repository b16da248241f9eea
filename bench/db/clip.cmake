# One clip of 10,000 lines by a closed loop, the pieces inside erased with it.
add_executable(bench_db_clip ${CMAKE_CURRENT_LIST_DIR}/clip_bench.cpp)
tvan_defaults(bench_db_clip)
target_link_libraries(bench_db_clip PRIVATE TvanDB benchmark::benchmark_main)
