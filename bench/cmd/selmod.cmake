# The circle member of the selection command over 100,000 selected circles and arcs: its
# creation with the cache and the bar, and a new radius applied to all in one undo step.
add_executable(bench_cmd_selmod ${CMAKE_CURRENT_LIST_DIR}/selmod_bench.cpp)
tvan_defaults(bench_cmd_selmod)
target_link_libraries(bench_cmd_selmod PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
