# The conversion front end: a 100,000-entity DXF read in process into a native file.
add_executable(bench_ui_convfront ${CMAKE_CURRENT_LIST_DIR}/convfront_bench.cpp)
tvan_defaults(bench_ui_convfront)
target_link_libraries(bench_ui_convfront PRIVATE TvanUI TvanDB benchmark::benchmark)
