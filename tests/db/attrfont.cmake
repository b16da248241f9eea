# Font and drawing-order changes of the entity group with their undo records.
file(GLOB _tvan_attrfont_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/attrfont_*_test.cpp)
tvan_test(db_attrfont_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/attrfont_main.cpp ${_tvan_attrfont_tests}
          LIBS TvanDB Qt6::Gui)
