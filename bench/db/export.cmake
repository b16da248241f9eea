# Export of a drawing to PDF: 100,000 lines and 2,000 texts on ten layers drawn through an
# exported surface and saved (target under 3 s).
add_executable(bench_db_export ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
tvan_defaults(bench_db_export)
target_link_libraries(bench_db_export PRIVATE TvanDB TvanFont Qt6::Gui benchmark::benchmark)
target_compile_definitions(bench_db_export PRIVATE TVAN_BENCH_FONT_DIR="${TVAN_DATA_OUTPUT_DIR}/font")
