# The parts-list member over one selected 2,000-row x 12-column table: a cell written and the
# table exported as CSV.
add_executable(bench_cmd_selplst ${CMAKE_CURRENT_LIST_DIR}/selplst_bench.cpp)
tvan_defaults(bench_cmd_selplst)
target_link_libraries(bench_cmd_selplst PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
