# The facade's search and selection by list over 100,000 entities (goal under 200 ms each),
# each beside the group's own search and selection called directly.
if(TARGET TvanDX)
    add_executable(bench_cmd_autosel ${CMAKE_CURRENT_LIST_DIR}/autosel_bench.cpp)
    tvan_defaults(bench_cmd_autosel)
    target_link_libraries(bench_cmd_autosel PRIVATE TvanDX TvanUI TvanDB benchmark::benchmark_main)
endif()
