# The DXF converter bridge: file passes, option file, block index and texts over the engine.
file(GLOB _dxf_bridge_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dxf_bridge_*_test.cpp)
if(_dxf_bridge_tests)
    tvan_test(db_dxf_bridge_tests SOURCES ${_dxf_bridge_tests} LIBS TvanDB GTest::gtest_main)
endif()
