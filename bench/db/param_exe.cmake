# Parameter execution: 200 parameters executed as one batch on a 50,000-entity drawing.
add_executable(bench_db_param_exe ${CMAKE_CURRENT_LIST_DIR}/param_exe_bench.cpp)
tvan_defaults(bench_db_param_exe)
target_link_libraries(bench_db_param_exe PRIVATE TvanDB benchmark::benchmark_main)
