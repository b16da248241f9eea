# SXF exchange: composite figures, symbols and raster figures read into files and entities.
tvan_test(db_sxffig_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/sxffig_read_test.cpp
    LIBS TvanDB common_lib Qt6::Gui GTest::gtest_main)
