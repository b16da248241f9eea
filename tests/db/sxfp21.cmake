# SXF exchange of the drawing database through the AP202 library: ".p21" against ".sfc".
tvan_test(db_sxfp21_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/sxfp21_roundtrip_test.cpp
    LIBS TvanDB common_lib GTest::gtest_main)
