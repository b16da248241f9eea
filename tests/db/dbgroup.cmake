# Index arrays, the entity group with its counters, and the group queries.
file(GLOB _tvan_group_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/group_*.cpp)
tvan_test(db_group_tests SOURCES ${_tvan_group_sources} LIBS TvanDB GTest::gtest_main)
