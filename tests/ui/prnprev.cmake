# The print preview: the sheet grid's layout, the preview window, printing its pages to a PDF
# file and the output settings dialog (a widget application runs them offscreen).
file(GLOB _tvan_prnprev_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/prnprev_*_test.cpp)
tvan_test(ui_prnprev_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test_env.h ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${_tvan_prnprev_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
if(TARGET TvanStyleData)
    add_dependencies(ui_prnprev_tests TvanStyleData)
endif()
