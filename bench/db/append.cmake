# Appending a 100,000-entity revision-20 drawing with scale and angle, beside opening it.
add_executable(bench_db_append ${CMAKE_CURRENT_LIST_DIR}/append_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/tools/tvg_sample.cpp)
tvan_defaults(bench_db_append)
target_link_libraries(bench_db_append PRIVATE TvanDB benchmark::benchmark_main)
