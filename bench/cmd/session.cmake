# The program's main window on a 300,000-entity drawing driven by input through the window
# system (QTest, and XTest real events on xcb): pointer moves, line commit, window selection,
# select all and wheel zoom, each counted until the program is idle, beside a bare QPainter
# loop painting the same entities onto a widget of the view's size.
add_executable(bench_cmd_session ${CMAKE_CURRENT_LIST_DIR}/session_bench.cpp)
tvan_defaults(bench_cmd_session)
target_link_libraries(bench_cmd_session PRIVATE TvaneLtApp TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test
                      benchmark::benchmark ${CMAKE_DL_LIBS})
