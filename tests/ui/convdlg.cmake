# The conversion-settings dialogs: DXF/DWG parameters with their pages, PDF settings, the
# layout chooser and the old-format save settings (a widget application runs them offscreen).
file(GLOB _tvan_convdlg_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/convdlg_*_test.cpp)
tvan_test(ui_convdlg_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/convdlg_support.h ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${_tvan_convdlg_sources}
    LIBS TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
if(TARGET TvanStyleData)
    add_dependencies(ui_convdlg_tests TvanStyleData)
endif()
