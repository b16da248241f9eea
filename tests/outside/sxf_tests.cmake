# The SXF feature libraries on their own: calls, file form, damaged input and the sample file.
tvan_test(outside_sxf_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sxf_contract_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sxf_part21_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sxf_damaged_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sxf_corpus_test.cpp
    LIBS common_lib common_lib_AP202 tvan_sxf_form GTest::gtest_main)
