# Property items and the display, selection and property filters of a drawing.
file(GLOB _filter_tests CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/prop_*_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_*_test.cpp)
tvan_test(db_filter_tests SOURCES ${_filter_tests} LIBS TvanDB GTest::gtest_main)
# Drawing through the display filter (needs a GUI application for the painter).
tvan_test(db_filter_draw_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${CMAKE_CURRENT_LIST_DIR}/filter_draw_render.cpp
    LIBS TvanDB TvanFont TvanTestSupport Qt6::Gui)
