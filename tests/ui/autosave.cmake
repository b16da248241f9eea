# The autosave list and manager, the converter settings and log, and the take-over of the
# previous version's settings (its dialog runs in a widget application).
file(GLOB _tvan_autosave_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/autosave_*_test.cpp)
tvan_test(ui_autosave_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/autosave_support.h ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${_tvan_autosave_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
