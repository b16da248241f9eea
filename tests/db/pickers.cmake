# Selection presets, search-filter setters, typed pickers, selection queries and working sets.
file(GLOB _tvan_pickers_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pick_*_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/workset_*_test.cpp)
tvan_test(db_pickers_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_main.cpp ${_tvan_pickers_tests}
    LIBS TvanDB Qt6::Gui)
