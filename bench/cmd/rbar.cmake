# The command input bar switched between two 30-item tables in the program's own main window.
add_executable(bench_cmd_rbar ${CMAKE_CURRENT_LIST_DIR}/rbar_bench.cpp)
tvan_defaults(bench_cmd_rbar)
target_link_libraries(bench_cmd_rbar PRIVATE TvaneLtApp TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets benchmark::benchmark)
foreach(dep TvanStyleData TvanDefaultFont)
    if(TARGET ${dep})
        add_dependencies(bench_cmd_rbar ${dep})
    endif()
endforeach()
