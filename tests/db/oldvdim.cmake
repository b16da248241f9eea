# Old-version dimension records: fields, conversions, failures, scales, and a drawn section.
file(GLOB _tvan_oldvdim_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/oldvdim_*_test.cpp)
if(_tvan_oldvdim_tests)
    tvan_test(db_oldvdim_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_tvan_oldvdim_tests}
        LIBS TvanDB TvanFont TvanCalc Qt6::Gui)
endif()
