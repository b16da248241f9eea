# Pointer moves of the length dimension command through the placement steps of a continued run
# on a 100,000-line drawing (work dimension, overlay repaint).
add_executable(bench_cmd_opdim ${CMAKE_CURRENT_LIST_DIR}/opdim_bench.cpp)
tvan_defaults(bench_cmd_opdim)
target_link_libraries(bench_cmd_opdim PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
