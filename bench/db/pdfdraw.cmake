# A drawing of 100,000 entities on 255 layers written as a PDF file through the drawing's PDF
# output (target under 8 s), beside the floor of a bare QPainter loop into a QPdfWriter.
add_executable(bench_db_pdfdraw ${CMAKE_CURRENT_LIST_DIR}/pdfdraw_bench.cpp)
tvan_defaults(bench_db_pdfdraw)
target_link_libraries(bench_db_pdfdraw PRIVATE TvanDB Qt6::Gui benchmark::benchmark_main)
