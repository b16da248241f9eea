# Export targets of the drawing surface: the plot intermediate file, the PDF writer and the
# hooks that hand them what is drawn.
file(GLOB _tvan_export_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/export_*_test.cpp)
tvan_test(db_export_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_main.cpp ${_tvan_export_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
