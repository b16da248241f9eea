# Copies: a 10 x 10 grid of 1,000 entities (99,000 copies), its undo and redo.
add_executable(bench_db_copy ${CMAKE_CURRENT_LIST_DIR}/copy_bench.cpp)
tvan_defaults(bench_db_copy)
target_link_libraries(bench_db_copy PRIVATE TvanDB benchmark::benchmark_main)
