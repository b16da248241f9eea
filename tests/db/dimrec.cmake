# Records of the dimension entities at every revision, the group readers' repairs of
# dimensions, and dimensions through a whole drawing's save and open and the undo records.
file(GLOB _tvan_dimrec_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dimrec_*_test.cpp)
if(_tvan_dimrec_tests)
    tvan_test(db_dimrec_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_tvan_dimrec_tests}
        LIBS TvanDB TvanFont TvanCalc Qt6::Gui)
endif()
