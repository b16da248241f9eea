# Curves to arcs: a 1,000-point free curve and a 64-span NURBS curve beside evaluating the cubics.
add_executable(bench_db_to_arc ${CMAKE_CURRENT_LIST_DIR}/to_arc_bench.cpp)
tvan_defaults(bench_db_to_arc)
target_link_libraries(bench_db_to_arc PRIVATE TvanDB benchmark::benchmark_main)
