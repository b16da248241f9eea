# A tolerance frame as the plain entities of an older revision, drawn beside the frame.
tvan_test(db_older_gt_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${CMAKE_CURRENT_LIST_DIR}/older_gt_test.cpp
    LIBS TvanDB TvanFont Qt6::Gui)
