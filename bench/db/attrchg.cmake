# Attribute changes: the colour of 100,000 selected entities, its undo and redo.
add_executable(bench_db_attrchg ${CMAKE_CURRENT_LIST_DIR}/attrchg_bench.cpp)
tvan_defaults(bench_db_attrchg)
target_link_libraries(bench_db_attrchg PRIVATE TvanDB benchmark::benchmark_main)
