# The frame bases in a widget application: command road and update handlers, placement,
# looks, panes, the pane redraw timer, the menu bar and the message bus.
file(GLOB _tvan_frame_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/frame_*_test.cpp)
tvan_test(ui_frame_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_support.h ${_tvan_frame_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
