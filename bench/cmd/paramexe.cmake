# The parametric execution command: 100 parameters executed as one run on a 20,000-entity
# drawing shown in a view.
add_executable(bench_cmd_paramexe ${CMAKE_CURRENT_LIST_DIR}/paramexe_bench.cpp)
tvan_defaults(bench_cmd_paramexe)
target_link_libraries(bench_cmd_paramexe PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
