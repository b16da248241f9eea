# Half, radius, diameter, angle and arc-length dimensions: re-computing and drawing 1,000 of
# each (value text, figure, region and text; target under 300 ms in all).
add_executable(bench_db_dimrad ${CMAKE_CURRENT_LIST_DIR}/dimrad_bench.cpp)
tvan_defaults(bench_db_dimrad)
target_link_libraries(bench_db_dimrad PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
