# Joined and layered dimension chains, split, layered insertion, deletion out of chains, the
# span of joined dimensions and the alignment of ordinate dimensions, with their undo records.
file(GLOB _tvan_dimchain_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dimchain_*_test.cpp)
tvan_test(db_dimchain_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/dimchain_main.cpp ${_tvan_dimchain_tests}
          LIBS TvanDB Qt6::Gui)
