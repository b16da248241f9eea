# Solving dimensions and holes into plain entities, with their undo steps, and the count of
# the entities that writing dimensions for older revisions adds.
file(GLOB _tvan_dimsolve_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dimsolve_*_test.cpp)
tvan_test(db_dimsolve_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dimsolve_main.cpp ${_tvan_dimsolve_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
