# The converter program TvConv, run as a process on small drawings.
if(TARGET TvConv)
    tvan_test(outside_tvconv_tests ALONE
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tvconv_main.cpp ${CMAKE_CURRENT_LIST_DIR}/tvconv_run_test.cpp
        LIBS TvanDB TvanRes Qt6::Core)
    add_dependencies(outside_tvconv_tests TvConv)
    target_compile_definitions(outside_tvconv_tests PRIVATE TVAN_TVCONV_PROGRAM="$<TARGET_FILE:TvConv>")
endif()
