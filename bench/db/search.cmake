# Searching a 200,000-entity drawing file for a text it does not hold.
add_executable(bench_db_search ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/tools/tvg_sample.cpp)
tvan_defaults(bench_db_search)
target_link_libraries(bench_db_search PRIVATE TvanDB benchmark::benchmark_main)
