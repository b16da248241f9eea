# The drawing-file dialog with its details, password and data-folder dialogs (a widget
# application runs them offscreen).
file(GLOB _tvan_filedlg_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/filedlg_*_test.cpp)
tvan_test(ui_filedlg_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/filedlg_support.h ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${_tvan_filedlg_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
if(TARGET TvanStyleData)
    add_dependencies(ui_filedlg_tests TvanStyleData)
endif()
