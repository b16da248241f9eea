# The drawing-file window's thumbnail list (a folder of 500 drawings read and sorted by update
# date) and the print preview's sheets (a 10 x 10 grid over 100,000 lines, each sheet drawing
# only its own window); target: under 1 s each.
add_executable(bench_ui_filedlg ${CMAKE_CURRENT_LIST_DIR}/filedlg_bench.cpp)
tvan_defaults(bench_ui_filedlg)
target_link_libraries(bench_ui_filedlg PRIVATE TvanUI TvanDB benchmark::benchmark_main)
