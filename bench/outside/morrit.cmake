# The record engine: loading a generated AC1015 file of 1,000,000 LINEs beside tokenizing it.
add_executable(bench_outside_morrit ${CMAKE_CURRENT_LIST_DIR}/morrit_bench.cpp)
tvan_defaults(bench_outside_morrit)
target_link_libraries(bench_outside_morrit PRIVATE Morrit benchmark::benchmark_main)
# Its writer: 1,000,000 LINEs written as AC1015 beside a bare fprintf loop of the same text.
add_executable(bench_outside_morrit_write ${CMAKE_CURRENT_LIST_DIR}/morrit_write_bench.cpp)
tvan_defaults(bench_outside_morrit_write)
target_link_libraries(bench_outside_morrit_write PRIVATE Morrit benchmark::benchmark_main)
