# Reading a revision-10 drawing of 200,000 entities with 20,000 symbols, the symbols turned into
# blocks, beside the same read keeping the symbols.
add_executable(bench_db_blk2ref ${CMAKE_CURRENT_LIST_DIR}/blk2ref_bench.cpp)
tvan_defaults(bench_db_blk2ref)
target_link_libraries(bench_db_blk2ref PRIVATE TvanDB benchmark::benchmark_main)
