# Printing: print lists and order, pen passes, print pens, clip texts, the turned duplicate
# and printing to a PDF file.
file(GLOB _tvan_print_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/print_*_test.cpp)
tvan_test(db_print_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_main.cpp ${_tvan_print_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
