# Undo: a delete of 50,000 of 100,000 entities, its undo and redo, beside writing and reading
# the same records in memory.
add_executable(bench_db_undo ${CMAKE_CURRENT_LIST_DIR}/undo_bench.cpp)
tvan_defaults(bench_db_undo)
target_link_libraries(bench_db_undo PRIVATE TvanDB benchmark::benchmark_main)
