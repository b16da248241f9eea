# SXF composite figures of tolerance entities, symbols, blocks and references, parts lists,
# the attribute marks of the writer, terminal lengths and the angle dimension leader on reading.
file(GLOB _tvan_sxffigw_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sxffigw_*_test.cpp)
tvan_test(db_sxffigw_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_tvan_sxffigw_tests}
    LIBS TvanDB TvanFont common_lib Qt6::Gui)
