# The DWG converter and the engine's call of it; skipped without Node.js or the npm package.
file(GLOB _dwgconv_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dwgconv_*_test.cpp)
if(_dwgconv_tests)
    tvan_test(outside_dwgconv_tests SOURCES ${_dwgconv_tests} LIBS Morrit GTest::gtest_main)
endif()
