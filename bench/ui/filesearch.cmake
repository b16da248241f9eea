# Searching and filtering a revision-20 drawing of 200,000 entities whose word is only in the
# last record (target: under 0.3 s per file, memory bounded by one chunk).
add_executable(bench_ui_filesearch ${CMAKE_CURRENT_LIST_DIR}/filesearch_bench.cpp)
tvan_defaults(bench_ui_filesearch)
target_link_libraries(bench_ui_filesearch PRIVATE TvanUI TvgFilt TvanDB benchmark::benchmark_main)
