# Fill entity and hatching.
file(GLOB _tvan_fill_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fill_*_test.cpp)
tvan_test(db_fill_tests SOURCES ${_tvan_fill_sources} LIBS TvanDB Qt6::Gui GTest::gtest_main)
