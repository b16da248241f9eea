# Document and view bases, update hints, the grid, drawing for an OLE container and the OLE
# container item. The second program runs with a GUI application (palette, text of labels).
file(GLOB _docview_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docview_*_test.cpp)
list(FILTER _docview_tests EXCLUDE REGEX "_gui_test\\.cpp$")
tvan_test(db_docview_tests ALONE SOURCES ${_docview_tests} LIBS TvanDB Qt6::Gui GTest::gtest_main)
file(GLOB _docview_gui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docview_*_gui_test.cpp)
tvan_test(db_docview_gui_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/docview_gui_main.cpp ${_docview_gui_tests}
    LIBS TvanDB Qt6::Gui)
