# Painting of the drawing view: overlay-only repaints and a full render after a zoom on a
# 1920 x 1080 view, each beside its floor (a bare image copy, a bare QPainter line loop).
add_executable(bench_cmd_viewdraw ${CMAKE_CURRENT_LIST_DIR}/viewdraw_bench.cpp)
tvan_defaults(bench_cmd_viewdraw)
target_link_libraries(bench_cmd_viewdraw PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
