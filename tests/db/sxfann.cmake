# SXF output of ordinate and coordinate dimensions, leader lines, leader texts, balloons,
# markers and hole symbols, read back through the binding and the program's reader.
file(GLOB _tvan_sxfann_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sxfann_*_test.cpp)
tvan_test(db_sxfann_tests SOURCES ${_tvan_sxfann_tests} LIBS TvanDB TvanCalc common_lib TvanTestSupport GTest::gtest_main)
