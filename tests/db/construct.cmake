# Geometric constructions: tangent lines and circles, joins, divisions, chamfers and fillets,
# curves to arcs.
file(GLOB _tvan_construct_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/construct_*_test.cpp)
tvan_test(db_construct_tests SOURCES ${_tvan_construct_sources} LIBS TvanDB Qt6::Gui GTest::gtest_main)
