# Blocks: 2,000 blocks of 50 members (every tenth holding a nested block) drawn into a full-HD
# image buffer, beside a bare QPainter loop over the same member lines (target under 300 ms).
add_executable(bench_db_block ${CMAKE_CURRENT_LIST_DIR}/block_bench.cpp)
tvan_defaults(bench_db_block)
target_link_libraries(bench_db_block PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
