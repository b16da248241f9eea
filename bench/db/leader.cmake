# Leader texts and balloons: a sheet of 2,000 of them, 200 clipping, over 20,000 lines, drawn
# on screen and on a recording printer (target under 300 ms on screen).
add_executable(bench_db_leader ${CMAKE_CURRENT_LIST_DIR}/leader_bench.cpp)
tvan_defaults(bench_db_leader)
target_link_libraries(bench_db_leader PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
