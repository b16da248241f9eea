# Free curves: the NURBS curve core, crossings and arcs, queries and pieces, the NURBS entity
# and piece, and the spline entity with its NURBS form.
file(GLOB _tvan_nurbs_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/nurbs_*_test.cpp
     ${CMAKE_CURRENT_LIST_DIR}/spline_*_test.cpp)
tvan_test(db_nurbs_tests SOURCES ${_tvan_nurbs_sources} LIBS TvanDB Qt6::Gui GTest::gtest_main)
