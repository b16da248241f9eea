# Leader attributes and tolerance attribute parts of the entity group with their undo record.
file(GLOB _tvan_attrldr_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/attrldr_*_test.cpp)
if(_tvan_attrldr_tests)
    tvan_test(db_attrldr_tests SOURCES ${_tvan_attrldr_tests} LIBS TvanDB Qt6::Core GTest::gtest_main)
endif()
