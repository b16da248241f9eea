# Crossings and grips of the primitive curves, segment records on entities, path tracks and
# path-track groups.
file(GLOB _tvan_track_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/track_*_test.cpp)
tvan_test(db_track_tests SOURCES ${_tvan_track_sources} LIBS TvanDB Qt6::Gui GTest::gtest_main)
