# The operation tool windows of the dialog library: the measurement window, value texts and the
# list comparator (a widget application runs them offscreen).
file(GLOB _tvan_opwnd_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opwnd_*_test.cpp)
tvan_test(ui_opwnd_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${_tvan_opwnd_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
