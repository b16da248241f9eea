# Zoom and scroll of the drawing view, in a widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_viewzoom_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/viewzoom_*_test.cpp)
    tvan_test(cmd_viewzoom_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/viewzoom_support.h
            ${_tvan_cmd_viewzoom_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
endif()
