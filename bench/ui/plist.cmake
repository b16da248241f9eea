# The parts-list form dialog filled from a large drawing and one column sorted.
add_executable(bench_ui_plist ${CMAKE_CURRENT_LIST_DIR}/plist_bench.cpp)
tvan_defaults(bench_ui_plist)
target_link_libraries(bench_ui_plist PRIVATE TvanUI TvanDB Qt6::Widgets benchmark::benchmark)
