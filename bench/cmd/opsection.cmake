# One section-erase click on a drawing of 100,000 lines: the cutters and the stretch's bounds,
# the clip of the track and the undo step (target: under 50 ms).
add_executable(bench_cmd_opsection ${CMAKE_CURRENT_LIST_DIR}/opsection_bench.cpp)
tvan_defaults(bench_cmd_opsection)
target_link_libraries(bench_cmd_opsection PRIVATE TvanCmd TvanDB benchmark::benchmark_main)
