# SXF feature library: writing and reading back 200,000 line features, beside tokenizing the
# same file alone.
add_executable(bench_outside_sxf ${CMAKE_CURRENT_LIST_DIR}/sxf_bench.cpp)
tvan_defaults(bench_outside_sxf)
target_link_libraries(bench_outside_sxf PRIVATE common_lib tvan_sxf_form TvanPlat benchmark::benchmark_main)
