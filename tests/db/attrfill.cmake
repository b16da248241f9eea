# Extended fill attributes and parts lists of the entity group with their undo records.
file(GLOB _tvan_attrfill_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/attrfill_*_test.cpp)
tvan_test(db_attrfill_tests SOURCES ${_tvan_attrfill_tests} LIBS TvanDB Qt6::Core GTest::gtest_main)
