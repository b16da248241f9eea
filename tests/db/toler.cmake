# Geometric tolerancing: tolerance and datum data records, symbol figures, frame layout and the
# tolerance leader and frame entities.
file(GLOB _toler_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/toler_*_test.cpp)
tvan_test(db_toler_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_toler_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
