# SXF composite figures of tolerance entities, symbols, blocks and references, parts lists,
# the attribute marks of the writer, terminal lengths and the angle dimension leader on reading.
file(GLOB _tvan_sxffig_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sxffig_*_test.cpp)
tvan_test(db_sxffig_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_tvan_sxffig_tests}
    LIBS TvanDB TvanFont common_lib Qt6::Gui)
