# Copies and arrays of the entity group with their undo records.
file(GLOB _tvan_copy_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/copy_*_test.cpp)
tvan_test(db_copy_tests SOURCES ${_tvan_copy_tests} LIBS TvanDB Qt6::Core GTest::gtest_main)
