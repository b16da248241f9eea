# Regions: the area, centroid and moments of an outline of 10,000 pieces (target under 50 ms).
add_executable(bench_db_area ${CMAKE_CURRENT_LIST_DIR}/area_bench.cpp)
tvan_defaults(bench_db_area)
target_link_libraries(bench_db_area PRIVATE TvanDB benchmark::benchmark_main)
