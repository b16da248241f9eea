# Regions: polygon clipping to a rectangle and the paint entity.
file(GLOB _tvan_region_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/region_*.cpp)
tvan_test(db_region_tests SOURCES ${_tvan_region_sources} LIBS TvanDB TvanTestSupport Qt6::Gui GTest::gtest_main)
