# The document's selection commands, undo and redo and its property-sheet functions, in a
# widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_selundo_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/selundo_*_test.cpp)
    tvan_test(cmd_selundo_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/selundo_support.h
            ${_tvan_cmd_selundo_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
endif()
