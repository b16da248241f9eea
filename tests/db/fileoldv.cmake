# Old-version files (".pi3", ".sy3", ".pr3"), the text search inside drawing files and the
# conversion log.
file(GLOB _db_file_oldv_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/file_oldv_*_test.cpp)
tvan_test(db_file_oldv_tests SOURCES ${_db_file_oldv_tests} LIBS TvanDB GTest::gtest_main)
