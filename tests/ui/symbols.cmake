# The symbol manager's catalogue files and records.
tvan_test(ui_symbols_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/symbols_catalog_test.cpp
    LIBS TvanUI TvanPlat GTest::gtest_main)

# The vertical tab control of the symbol manager, under real mouse input.
tvan_test(ui_symbols_gui_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/symbols_tabs_test.cpp
    LIBS TvanUI Qt6::Widgets Qt6::Test)
