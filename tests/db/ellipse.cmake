# Ovals, elliptic arcs and points; adaptive integration, areas and moments of curve pieces;
# feet of perpendiculars on ellipses and curve parameters.
file(GLOB _tvan_ellipse_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ellipse_*.cpp)
tvan_test(db_ellipse_tests SOURCES ${_tvan_ellipse_sources} LIBS TvanDB Qt6::Gui GTest::gtest_main)
