# Drawing surface: lines and arcs into a full-HD image buffer at several zooms.
add_executable(bench_db_draw ${CMAKE_CURRENT_LIST_DIR}/draw_bench.cpp)
tvan_defaults(bench_db_draw)
target_link_libraries(bench_db_draw PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
