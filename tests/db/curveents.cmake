# Primitive curve entities (line, arc, circle, hole), their geometry and the vector routines
# that work on them.
file(GLOB _tvan_curve_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/curve_*.cpp)
tvan_test(db_curve_tests SOURCES ${_tvan_curve_sources} LIBS TvanDB Qt6::Gui GTest::gtest_main)
