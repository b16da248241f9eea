# The menu-and-key file of a large customisation: read and written as a whole.
add_executable(bench_ui_profids ${CMAKE_CURRENT_LIST_DIR}/profids_bench.cpp)
tvan_defaults(bench_ui_profids)
target_link_libraries(bench_ui_profids PRIVATE TvanUI benchmark::benchmark_main)
