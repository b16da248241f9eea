# SXF exchange of areas: paints and hatch fills with holes written and read back.
add_executable(bench_db_sxfarea ${CMAKE_CURRENT_LIST_DIR}/sxfarea_bench.cpp)
tvan_defaults(bench_db_sxfarea)
target_link_libraries(bench_db_sxfarea PRIVATE TvanDB common_lib benchmark::benchmark_main)
