# Loading a new drawing's settings from the shipped setting files, and writing an
# all-items initial-value file.
add_executable(bench_ui_setfiles ${CMAKE_CURRENT_LIST_DIR}/setfiles_bench.cpp)
tvan_defaults(bench_ui_setfiles)
target_link_libraries(bench_ui_setfiles PRIVATE TvanUI TvanDB benchmark::benchmark_main)
target_compile_definitions(bench_ui_setfiles PRIVATE TVAN_BENCH_STYLE_DIR="${TVAN_DATA_OUTPUT_DIR}/style")
if(TARGET TvanStyleData)
    add_dependencies(bench_ui_setfiles TvanStyleData)
endif()
