# The database facade: 100,000 entities added through ckCmdPut in process (undo mode 0, goal
# under 2 s), and 1,000 GetEntObjAt calls with their releases from a second connection over a
# private session bus (skipped without dbus-daemon; goal under 1 s).
if(TARGET TvaneLtApp)
    add_executable(bench_cmd_autofacade ${CMAKE_CURRENT_LIST_DIR}/autofacade_bench.cpp)
    tvan_defaults(bench_cmd_autofacade)
    target_link_libraries(bench_cmd_autofacade PRIVATE TvaneLtApp TvanDX TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets
                          Qt6::DBus benchmark::benchmark ${CMAKE_DL_LIBS})
endif()
