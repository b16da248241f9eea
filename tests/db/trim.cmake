# Cutting curves at points, splitting by outlines, masks, the rectangle cut of large curves,
# the offset and trim commands and clipping by track groups.
file(GLOB _tvan_trim_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/trim_*_test.cpp)
tvan_test(db_trim_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/trim_main.cpp ${_tvan_trim_tests}
    LIBS TvanDB TvanTestSupport Qt6::Gui)
