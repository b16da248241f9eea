# The whole native drawing file: saving and opening a 200,000-entity drawing beside zlib alone.
add_executable(bench_db_file ${CMAKE_CURRENT_LIST_DIR}/file_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/tools/tvg_sample.cpp)
tvan_defaults(bench_db_file)
target_link_libraries(bench_db_file PRIVATE TvanDB benchmark::benchmark_main)
