# The drawing setting files: environment values with line styles, initial values, layer
# colours, and the default files shipped for them.
file(GLOB _tvan_setfiles_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/setfiles_env_*_test.cpp)
tvan_test(ui_setfiles_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/setfiles_env_support.h ${_tvan_setfiles_sources}
    LIBS TvanUI TvanDB TvanRes GTest::gtest_main)
if(TARGET TvanStyleData)
    add_dependencies(ui_setfiles_tests TvanStyleData)
endif()
