# DXF/DWG conversion parameters: option decoding and encoding, pen tables, parameter files.
file(GLOB _db_dxf_prm_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dxf_prm_*_test.cpp)
tvan_test(db_dxf_prm_tests SOURCES ${_db_dxf_prm_tests} LIBS TvanDB GTest::gtest_main)
