# DXF import: header, tables, curve records, texts and the entity walk.
file(GLOB _dxf_import_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dxf_import_*_test.cpp)
if(_dxf_import_tests)
    tvan_test(db_dxf_import_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxf_import_main.cpp ${_dxf_import_tests}
        LIBS TvanDB Qt6::Gui)
endif()
