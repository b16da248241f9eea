# The AP202 library reading and writing ".p21" files: mapped kinds, round trips and the sample pair.
tvan_test(outside_sxf_ap202_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sxf_ap202_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sxf_ap202_write_test.cpp
    LIBS common_lib common_lib_AP202 tvan_sxf_form GTest::gtest_main)
