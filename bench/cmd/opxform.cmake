# The rectangular array preview: one overlay repaint of a 10 x 10 array of 1,000 selected lines,
# beside a bare QPainter loop drawing the same 99,000 lines.
add_executable(bench_cmd_opxform ${CMAKE_CURRENT_LIST_DIR}/opxform_bench.cpp)
tvan_defaults(bench_cmd_opxform)
target_link_libraries(bench_cmd_opxform PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
