# Calls of a cheap automation member from a second connection over a private session bus
# (started by the benchmark; skipped without dbus-daemon). Goal: under 0.5 ms per call.
if(TARGET TvaneLtApp)
    add_executable(bench_cmd_autobus ${CMAKE_CURRENT_LIST_DIR}/autobus_bench.cpp)
    tvan_defaults(bench_cmd_autobus)
    target_link_libraries(bench_cmd_autobus PRIVATE TvaneLtApp TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::DBus
                          benchmark::benchmark ${CMAKE_DL_LIBS})
endif()
