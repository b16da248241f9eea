# SXF output of dimensions and annotations: the shared feature parts and the dimension writers.
file(GLOB _tvan_sxfdim_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sxfdim_*_test.cpp)
tvan_test(db_sxfdim_tests SOURCES ${_tvan_sxfdim_tests} LIBS TvanDB common_lib GTest::gtest_main)
