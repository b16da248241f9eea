# Parts lists: the table, its cells, records, drawing and decomposition.
file(GLOB _plist_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/plist_*_test.cpp)
tvan_test(db_plist_tests ALONE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_plist_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
