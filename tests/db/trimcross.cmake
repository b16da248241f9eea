# The crossing-trim, line-pop and text-file undo records replayed exactly (blanked entities and
# text kinds included), and the clip masks and clip copies of coordinate dimensions.
file(GLOB _tvan_trimcross_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/trimcross_*_test.cpp)
tvan_test(db_trimcross_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/trimcross_main.cpp ${_tvan_trimcross_tests}
    LIBS TvanDB TvanFont TvanTestSupport Qt6::Gui)
