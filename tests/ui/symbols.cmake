# The symbol manager's catalogue files and records.
tvan_test(ui_symbols_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/symbols_catalog_test.cpp
    LIBS TvanUI TvanPlat GTest::gtest_main)

# The vertical tab control, the item list, the pane and the tile pictures of the symbol
# manager, under real input (the cached pictures are checked with libjpeg).
find_package(JPEG REQUIRED)
tvan_test(ui_symbols_gui_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/symbols_tabs_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/symbols_list_test.cpp ${CMAKE_CURRENT_LIST_DIR}/symbols_pane_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/symbols_actions_test.cpp ${CMAKE_CURRENT_LIST_DIR}/symbols_thumbs_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/symbols_dialogs_test.cpp
    LIBS TvanUI Qt6::Widgets Qt6::Test JPEG::JPEG)
