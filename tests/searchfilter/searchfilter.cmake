# The search filter: text extraction, the filter and class objects, the extractor program and
# the registration over the emulated class registry.
file(GLOB _tvan_searchfilter_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/searchfilter_*_test.cpp)
tvan_test(searchfilter_tests ALONE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/searchfilter_support.h ${_tvan_searchfilter_sources}
    LIBS TvgFilt TvanDB TvanPlat GTest::gtest_main)
add_dependencies(searchfilter_tests tvgfilt-extract)
target_compile_definitions(searchfilter_tests PRIVATE
    TVAN_CMAKE_COMMAND="${CMAKE_COMMAND}" TVAN_BUILD_DIR="${CMAKE_BINARY_DIR}")
