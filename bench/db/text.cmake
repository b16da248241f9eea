# Text measurement: eight-character texts in a stroke font and a TrueType face.
add_executable(bench_db_text ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
tvan_defaults(bench_db_text)
target_link_libraries(bench_db_text PRIVATE TvanDB Qt6::Gui benchmark::benchmark)
