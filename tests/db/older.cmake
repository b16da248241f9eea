# Saving for older revisions: record modes, head counts and the down-conversions.
tvan_test(db_older_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/older_write_test.cpp LIBS TvanDB Qt6::Core GTest::gtest_main)
