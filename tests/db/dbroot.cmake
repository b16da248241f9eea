# Drawing database root: number utilities, calculator, environment, defaults, database root.
tvan_test(db_root_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/root_num_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/root_calc_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/root_env_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/root_def_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/root_base_test.cpp
    LIBS TvanDB GTest::gtest_main)
