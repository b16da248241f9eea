# Dimension attributes, the numeric text analyser, the dimension base and value texts.
file(GLOB _tvan_dims_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dims_*_test.cpp)
if(_tvan_dims_tests)
    tvan_test(db_dims_tests SOURCES ${_tvan_dims_tests} LIBS TvanDB TvanCalc Qt6::Core GTest::gtest_main)
endif()
