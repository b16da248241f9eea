# Raster images on device contexts (the image library's drawing target over CDC).
tvan_test(db_image_target_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_target_test.cpp
    LIBS TvanDB Qt6::Gui GTest::gtest_main)
