# Dimension attribute, scale, break, value-text, terminal, line and origin edits of the entity
# group with their undo records, and the automatic-value test of value texts.
file(GLOB _tvan_dimedit_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dimedit_*_test.cpp)
tvan_test(db_dimedit_tests SOURCES ${_tvan_dimedit_tests} LIBS TvanDB TvanCalc Qt6::Core GTest::gtest_main)
