# Equal pitch of 200 selected layered dimensions in 20 chains, applied in one undo step.
add_executable(bench_cmd_seldimpitch ${CMAKE_CURRENT_LIST_DIR}/seldimpitch_bench.cpp)
tvan_defaults(bench_cmd_seldimpitch)
target_link_libraries(bench_cmd_seldimpitch PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
