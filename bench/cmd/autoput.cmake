# The facade's putLine: 100,000 calls in process with undo mode 0 (goal under 2 s) beside the
# same lines added straight through the group, and 1,000 calls from a second connection over a
# private session bus (skipped without dbus-daemon; goal under 1 s) beside calls of an empty
# member.
if(TARGET TvaneLtApp)
    add_executable(bench_cmd_autoput ${CMAKE_CURRENT_LIST_DIR}/autoput_bench.cpp)
    tvan_defaults(bench_cmd_autoput)
    target_link_libraries(bench_cmd_autoput PRIVATE TvaneLtApp TvanDX TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets
                          Qt6::DBus benchmark::benchmark ${CMAKE_DL_LIBS})
endif()
