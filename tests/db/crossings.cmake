# Elliptic arcs as chains of circular arcs, and the crossings of any two primitive curves.
file(GLOB _tvan_cross_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cross_*.cpp)
tvan_test(db_cross_tests SOURCES ${_tvan_cross_sources} LIBS TvanDB GTest::gtest_main)
