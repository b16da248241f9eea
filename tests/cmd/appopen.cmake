# Opening files from the application (new, open, symbol files, DXF layouts, recent files, close
# all, shell commands, help topics) and the small dialogs of opening and calculating.
if(TARGET TvanCmd)
    file(GLOB _tvan_appopen_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/appopen_*_test.cpp)
    tvan_test(cmd_appopen_tests ALONE
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/appopen_support.h
            ${_tvan_appopen_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont TvanSampleDrawing)
        if(TARGET ${dep})
            add_dependencies(cmd_appopen_tests ${dep})
        endif()
    endforeach()
    if(TARGET TvanSampleDrawing)
        target_compile_definitions(cmd_appopen_tests PRIVATE
            TVAN_SAMPLE_DRAWING="${CMAKE_BINARY_DIR}/data/samples/sample.tvg")
    endif()
endif()
