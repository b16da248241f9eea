# Folder, scale and angle changes of file references with their undo records.
file(GLOB _tvan_attrref_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/attrref_*_test.cpp)
tvan_test(db_attrref_tests SOURCES ${_tvan_attrref_tests} LIBS TvanDB Qt6::Core GTest::gtest_main)
