# Font tables, text strings, entity drawing attributes and the drawing of the database.
file(GLOB _drawdb_tests CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/text_*_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drawdb_*_test.cpp)
tvan_test(db_drawdb_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_drawdb_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
