# A curve modify page refreshed over a large selection.
add_executable(bench_cmd_propsheet ${CMAKE_CURRENT_LIST_DIR}/propsheet_bench.cpp)
tvan_defaults(bench_cmd_propsheet)
target_link_libraries(bench_cmd_propsheet PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
