# The conversion front end in a widget application: the converter process (a recording
# stand-in), the in-process DXF road, the progress window and the log viewer.
file(GLOB _tvan_convfront_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/convfront_*_test.cpp)
tvan_test(ui_convfront_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_test_env.h
            ${_tvan_convfront_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
