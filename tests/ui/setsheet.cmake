# The environment and initial-value sheets with their pages, driven by control id in a widget
# application over a test drawing.
file(GLOB _tvan_setsheet_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/setsheet_*_test.cpp)
tvan_test(ui_setsheet_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/setsheet_support.h ${_tvan_setsheet_sources}
    LIBS TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
