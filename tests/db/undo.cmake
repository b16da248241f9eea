# The undo tree, its records and the undoable edits of the entity group. Instances of the
# program for the scratch-file tests are child processes of the test program itself.
file(GLOB _tvan_undo_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/undo_*_test.cpp)
tvan_test(db_undo_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo_main.cpp ${_tvan_undo_tests}
    LIBS TvanDB Qt6::Core)
