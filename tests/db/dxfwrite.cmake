# DXF writing: the bridge's builders and write pass, the writing driver and its tables.
file(GLOB _dxf_write_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dxf_write_*_test.cpp)
if(_dxf_write_tests)
    tvan_test(db_dxf_write_tests SOURCES ${_dxf_write_tests} LIBS TvanDB GTest::gtest_main)
endif()
