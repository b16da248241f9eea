# SXF exchange: drawings read from the outside sample files and drawn (needs a GUI application).
file(GLOB _tvan_sxfdraw_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sxfdraw_*_test.cpp)
tvan_test(db_sxfdraw_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sxfdraw_main.cpp ${_tvan_sxfdraw_tests}
    LIBS TvanDB TvanFont common_lib Qt6::Gui)
