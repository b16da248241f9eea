# The DXF/DWG record engine, alone: no application, no drawing database.
tvan_test(outside_morrit_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/morrit_load_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/morrit_bad_input_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/morrit_corpus_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/morrit_hatch_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/morrit_write_test.cpp
    LIBS Morrit GTest::gtest_main Threads::Threads)
