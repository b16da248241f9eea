# Blocks and drawing groups of the entity group with the block undo records.
file(GLOB _tvan_blkedit_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/blkedit_*_test.cpp)
if(_tvan_blkedit_tests)
    tvan_test(db_blkedit_tests SOURCES ${_tvan_blkedit_tests} LIBS TvanDB Qt6::Core GTest::gtest_main)
endif()
