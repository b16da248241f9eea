# The drawing-file search engine: file-name patterns, file attributes, properties and the texts
# of entity records read without loading the drawings.
file(GLOB _tvan_filesearch_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/filesearch_*_test.cpp)
tvan_test(ui_filesearch_tests
    SOURCES ${_tvan_filesearch_sources}
    LIBS TvanUI TvanDB TvanPlat GTest::gtest_main)
