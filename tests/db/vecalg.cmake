# Vector algebra, angles, point transforms, vector calculation routines, projections and crossings.
file(GLOB _tvan_vec_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/geom_vec_*.cpp)
tvan_test(db_vec_tests SOURCES ${_tvan_vec_sources} LIBS TvanDB GTest::gtest_main)
