# The small setting files: attribute files, colours, outside commands, old-format save
# settings, PDF parameters, line types, parts-list forms, value lists, quick-button colours,
# the work memo and the text-entry history.
file(GLOB _tvan_setsmall_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/setsmall_*_test.cpp)
tvan_test(ui_setsmall_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test_env.h ${_tvan_setsmall_sources}
    LIBS TvanUI GTest::gtest_main)
# The shipped default files are read by the tests.
if(TARGET TvanStyleData)
    add_dependencies(ui_setsmall_tests TvanStyleData)
endif()
