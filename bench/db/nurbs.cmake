# Free curves: DDA subdivision of a 1,000-span cubic, its drawing at full view and at 1 %
# zoom, the crossing of two 64-span curves, and 16,000 crossings of a comb beside its DDA
# points.
add_executable(bench_db_nurbs ${CMAKE_CURRENT_LIST_DIR}/nurbs_bench.cpp)
tvan_defaults(bench_db_nurbs)
target_link_libraries(bench_db_nurbs PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
