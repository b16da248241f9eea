# The initial-value sheet of all items opened with every page shown once, and the thirteen
# initial-value families saved and read back.
add_executable(bench_ui_setsheet ${CMAKE_CURRENT_LIST_DIR}/setsheet_bench.cpp)
tvan_defaults(bench_ui_setsheet)
target_link_libraries(bench_ui_setsheet PRIVATE TvanUI TvanDB Qt6::Widgets benchmark::benchmark)
