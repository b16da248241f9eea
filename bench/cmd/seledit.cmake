# The move command's preview on a selection of 10,000 lines and arcs: one pointer move with
# its overlay repaint, with the drag drawing switched on and with the frame alone.
add_executable(bench_cmd_seledit ${CMAKE_CURRENT_LIST_DIR}/seledit_bench.cpp)
tvan_defaults(bench_cmd_seledit)
target_link_libraries(bench_cmd_seledit PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
