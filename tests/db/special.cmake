# Special entities: symbols and blocks, and editing a block's members in place.
file(GLOB _special_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/special_*_test.cpp)
tvan_test(db_special_tests SOURCES ${_special_tests} LIBS TvanDB GTest::gtest_main)
