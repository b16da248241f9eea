# Attribute and value changes of the entity group with their undo records.
file(GLOB _tvan_attrchg_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/attrchg_*_test.cpp)
tvan_test(db_attrchg_tests SOURCES ${_tvan_attrchg_tests} LIBS TvanDB Qt6::Core GTest::gtest_main)
