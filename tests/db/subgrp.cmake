# Composite curves: their pieces, fill patterns and scan tables, chains and inside tests.
file(GLOB _tvan_subgrp_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/subgrp_*.cpp)
tvan_test(db_subgrp_tests SOURCES ${_tvan_subgrp_sources} LIBS TvanDB GTest::gtest_main)
