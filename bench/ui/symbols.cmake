# The symbol manager's catalogue: a large master and its content files read and sorted; the
# item list filled with a large group.
add_executable(bench_ui_symbols ${CMAKE_CURRENT_LIST_DIR}/symbols_bench.cpp)
tvan_defaults(bench_ui_symbols)
target_link_libraries(bench_ui_symbols PRIVATE TvanUI Qt6::Widgets benchmark::benchmark)
