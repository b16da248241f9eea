# The attribute filter sheet opened on a large drawing.
add_executable(bench_ui_filtdlg ${CMAKE_CURRENT_LIST_DIR}/filtdlg_bench.cpp)
tvan_defaults(bench_ui_filtdlg)
target_link_libraries(bench_ui_filtdlg PRIVATE TvanUI TvanDB Qt6::Widgets benchmark::benchmark)
