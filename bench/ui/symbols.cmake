# The symbol manager's catalogue: a large master and its content files read and sorted.
add_executable(bench_ui_symbols ${CMAKE_CURRENT_LIST_DIR}/symbols_bench.cpp)
tvan_defaults(bench_ui_symbols)
target_link_libraries(bench_ui_symbols PRIVATE TvanUI benchmark::benchmark_main)
