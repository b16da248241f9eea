# Point snapping: navigation records, grid and current point, candidate searches and modes.
file(GLOB _tvan_snap_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/snap_*_test.cpp)
tvan_test(db_snap_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_main.cpp ${_tvan_snap_tests}
    LIBS TvanDB Qt6::Gui)
