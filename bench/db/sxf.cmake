# SXF exchange: 100,000 mixed entities written and read back, beside the library's parse.
add_executable(bench_db_sxf ${CMAKE_CURRENT_LIST_DIR}/sxf_bench.cpp)
tvan_defaults(bench_db_sxf)
target_link_libraries(bench_db_sxf PRIVATE TvanDB common_lib benchmark::benchmark_main)
# SXF exchange of a whole drawing: primitives, texts, fills with holes and block placements
# written and read back at two sizes, beside the library's parse.
add_executable(bench_db_sxf_whole ${CMAKE_CURRENT_LIST_DIR}/sxf_whole_bench.cpp)
tvan_defaults(bench_db_sxf_whole)
target_link_libraries(bench_db_sxf_whole PRIVATE TvanDB common_lib benchmark::benchmark_main)
