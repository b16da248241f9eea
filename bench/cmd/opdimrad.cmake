# Pointer moves of the radius dimension command at its pick step over a drawing of 100,000
# circles, arcs and holes (hover pick), beside the bare typed picker at the same points.
add_executable(bench_cmd_opdimrad ${CMAKE_CURRENT_LIST_DIR}/opdimrad_bench.cpp)
tvan_defaults(bench_cmd_opdimrad)
target_link_libraries(bench_cmd_opdimrad PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
