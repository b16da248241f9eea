# The select command's dynamic drag: one pointer move of a whole-selection drag of 10,000
# selected lines with drag drawing on, and the node-list rebuild for a selected curve of
# 20,000 control points.
add_executable(bench_cmd_opselect ${CMAKE_CURRENT_LIST_DIR}/opselect_bench.cpp)
tvan_defaults(bench_cmd_opselect)
target_link_libraries(bench_cmd_opselect PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
