# The symbol manager's catalogue files and records.
tvan_test(ui_symbols_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/symbols_catalog_test.cpp
    LIBS TvanUI TvanPlat GTest::gtest_main)
