# Pick state, hit and crossing tests, picking by a point, the selection backup and the area
# selections. The program runs with a GUI application (the drawn artefact).
file(GLOB _tvan_select_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/select_*_test.cpp)
tvan_test(db_select_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_main.cpp ${_tvan_select_tests}
    LIBS TvanDB Qt6::Gui)
