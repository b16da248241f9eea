# The main frame's WM_USER messages: folders, the conversion hand-off, the SXF managed files,
# the option exchange, the pending redraw area, the file-open hand-off and the off-screen
# picture budget, in a widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_frameuser_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/frameuser_*_test.cpp)
    tvan_test(cmd_frameuser_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/frameuser_support.h
            ${_tvan_frameuser_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_frameuser_tests ${dep})
        endif()
    endforeach()
endif()
