# One pointer move of a command in the overlay model (navigation snap, overlay repaint) on a
# 100,000-line drawing in the automatic point mode, beside a bare QPainter loop drawing the band.
add_executable(bench_cmd_opmove ${CMAKE_CURRENT_LIST_DIR}/opmove_bench.cpp)
tvan_defaults(bench_cmd_opmove)
target_link_libraries(bench_cmd_opmove PRIVATE TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
# Pointer moves and wheel zoom steps through the program's own main window on a 300,000-line
# drawing, the zoom beside a bare QPainter loop drawing the same lines.
add_executable(bench_cmd_frame ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
tvan_defaults(bench_cmd_frame)
target_link_libraries(bench_cmd_frame PRIVATE TvaneLtApp TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
