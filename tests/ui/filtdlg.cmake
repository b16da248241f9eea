# The attribute filter sheet and the display filter dialog, driven by control id in a widget
# application.
file(GLOB _tvan_filtdlg_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/filtdlg_*_test.cpp)
tvan_test(ui_filtdlg_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${_tvan_filtdlg_sources}
    LIBS TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
