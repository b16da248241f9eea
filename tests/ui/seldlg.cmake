# The selection dialogs: line types, property filter and drawing groups (a widget application
# runs them offscreen).
file(GLOB _tvan_seldlg_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/seldlg_*_test.cpp)
tvan_test(ui_seldlg_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/seldlg_support.h ${_tvan_seldlg_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
if(TARGET TvanStyleData)
    add_dependencies(ui_seldlg_tests TvanStyleData)
endif()
