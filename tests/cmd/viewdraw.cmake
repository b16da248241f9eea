# Painting of the drawing view and its update hints, in a widget application (offscreen in
# the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_viewdraw_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/viewdraw_*_test.cpp)
    tvan_test(cmd_viewdraw_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/viewdraw_support.h
            ${_tvan_cmd_viewdraw_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
endif()
