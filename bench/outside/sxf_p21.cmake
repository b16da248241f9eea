# AP202 library: reading the 1.4 MB sample ".p21" through the calls, writing and reading 200,000
# line features, each beside tokenizing the file alone.
add_executable(bench_outside_sxf_p21 ${CMAKE_CURRENT_LIST_DIR}/sxf_p21_bench.cpp)
tvan_defaults(bench_outside_sxf_p21)
target_link_libraries(bench_outside_sxf_p21 PRIVATE common_lib_AP202 tvan_sxf_form TvanPlat
                      benchmark::benchmark_main)
