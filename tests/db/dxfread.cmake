# DXF reading: exchange records, text codes, bridge readers, the reading driver and its tables.
file(GLOB _dxf_read_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dxf_read_*_test.cpp)
if(_dxf_read_tests)
    tvan_test(db_dxf_read_tests SOURCES ${_dxf_read_tests} LIBS TvanDB GTest::gtest_main)
endif()
