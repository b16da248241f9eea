# The IGES file of the 3D export: 100,000 lines and arcs written with events pumped.
add_executable(bench_cmd_iges ${CMAKE_CURRENT_LIST_DIR}/iges_bench.cpp)
tvan_defaults(bench_cmd_iges)
target_link_libraries(bench_cmd_iges PRIVATE TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets benchmark::benchmark)
