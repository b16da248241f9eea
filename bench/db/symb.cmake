# Symbols in mode above: a symbol of 1,000 members moved through a 100,000-entity drawing, its
# undo and redo.
add_executable(bench_db_symb ${CMAKE_CURRENT_LIST_DIR}/symb_bench.cpp)
tvan_defaults(bench_db_symb)
target_link_libraries(bench_db_symb PRIVATE TvanDB benchmark::benchmark_main)
