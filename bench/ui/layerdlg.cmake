# Opening the layer dialog's image page on a large drawing.
add_executable(bench_ui_layerdlg ${CMAKE_CURRENT_LIST_DIR}/layerdlg_bench.cpp)
tvan_defaults(bench_ui_layerdlg)
target_link_libraries(bench_ui_layerdlg PRIVATE TvanUI Qt6::Widgets benchmark::benchmark)
