# DXF output: a drawing of 1,000,000 lines written as AC1015.
add_executable(bench_db_dxf_export ${CMAKE_CURRENT_LIST_DIR}/dxf_export_bench.cpp)
tvan_defaults(bench_db_dxf_export)
target_link_libraries(bench_db_dxf_export PRIVATE TvanDB benchmark::benchmark)
