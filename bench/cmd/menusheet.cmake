# The menu settings sheet of the program's main window with every page opened: "全保存..." and
# "全読込..." of a full menu settings file.
add_executable(bench_cmd_menusheet ${CMAKE_CURRENT_LIST_DIR}/menusheet_bench.cpp)
tvan_defaults(bench_cmd_menusheet)
target_link_libraries(bench_cmd_menusheet PRIVATE TvaneLtApp TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test
                      benchmark::benchmark ${CMAKE_DL_LIBS})
