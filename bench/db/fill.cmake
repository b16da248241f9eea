# Hatching of fills: a closed outline of 1,000 pieces 1 m wide, single hatching at a pitch of
# 1 mm (target under 20 ms) and light concrete (target under 100 ms).
add_executable(bench_db_fill ${CMAKE_CURRENT_LIST_DIR}/fill_bench.cpp)
tvan_defaults(bench_db_fill)
target_link_libraries(bench_db_fill PRIVATE TvanDB benchmark::benchmark_main)
