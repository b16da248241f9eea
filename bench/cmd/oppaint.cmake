# The paint command's automatic loop pick in a drawing of 100,000 entities: one click inside a
# closed region of a mesh of random lines, and inside one of 25,000 separate squares.
add_executable(bench_cmd_oppaint ${CMAKE_CURRENT_LIST_DIR}/oppaint_bench.cpp)
tvan_defaults(bench_cmd_oppaint)
target_link_libraries(bench_cmd_oppaint PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
