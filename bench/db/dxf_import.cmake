# DXF import: a generated file of 1,000,000 LINE records and a 100,000-entity mixed file read
# into a new drawing, beside the raw tokenizing of the same files.
add_executable(bench_db_dxf_import ${CMAKE_CURRENT_LIST_DIR}/dxf_import_bench.cpp)
tvan_defaults(bench_db_dxf_import)
target_link_libraries(bench_db_dxf_import PRIVATE TvanDB benchmark::benchmark)
