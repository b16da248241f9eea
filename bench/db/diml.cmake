# Linear dimensions: re-computing and drawing 2,000 of them (value text, figure, region and
# text; target under 150 ms).
add_executable(bench_db_diml ${CMAKE_CURRENT_LIST_DIR}/diml_bench.cpp)
tvan_defaults(bench_db_diml)
target_link_libraries(bench_db_diml PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
