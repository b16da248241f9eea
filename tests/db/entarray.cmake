# The entity array's change count under every way of writing the array.
tvan_test(db_entarray_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/entarray_changes_test.cpp LIBS TvanDB Qt6::Core
          GTest::gtest_main)
