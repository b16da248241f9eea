# DXF output of dimensions and texts: 20,000 dimensions of mixed kinds and 20,000 texts in 20
# TrueType faces written as AC1015, and twice as many.
add_executable(bench_db_dxf_export_dim ${CMAKE_CURRENT_LIST_DIR}/dxf_export_dim_bench.cpp)
tvan_defaults(bench_db_dxf_export_dim)
target_link_libraries(bench_db_dxf_export_dim PRIVATE TvanDB benchmark::benchmark GTest::gtest)
