# The whole-file ini reader, the command-name table, and the menu-and-key, toolbar and
# drag-menu files built on them.
file(GLOB _tvan_profids_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/profids_*_test.cpp)
tvan_test(ui_profids_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test_env.h ${_tvan_profids_sources}
    LIBS TvanUI GTest::gtest_main)
