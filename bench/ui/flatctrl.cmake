# The idle update of a bar full of flat controls.
add_executable(bench_ui_flatctrl ${CMAKE_CURRENT_LIST_DIR}/flatctrl_bench.cpp)
tvan_defaults(bench_ui_flatctrl)
target_link_libraries(bench_ui_flatctrl PRIVATE TvanUI Qt6::Widgets benchmark::benchmark)
