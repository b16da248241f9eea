# Drawing files through the application: a 200,000-entity drawing opened through the document
# to its first paint and saved with backups on, each beside the floor of the database's bare
# whole-file read and write of the same drawing.
add_executable(bench_cmd_fileio ${CMAKE_CURRENT_LIST_DIR}/fileio_bench.cpp)
tvan_defaults(bench_cmd_fileio)
target_link_libraries(bench_cmd_fileio PRIVATE TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets benchmark::benchmark)
foreach(dep TvanStyleData TvanDefaultFont)
    if(TARGET ${dep})
        add_dependencies(bench_cmd_fileio ${dep})
    endif()
endforeach()
