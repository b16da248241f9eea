# DXF writing of geometric tolerance frames, tolerance leaders and datums.
tvan_test(db_dxf_toler_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxf_toler_write_test.cpp
    LIBS TvanDB GTest::gtest_main)
