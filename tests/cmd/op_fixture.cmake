# The headless command test fixture (op_fixture.h): a static library that command test programs
# link (LIBS ... TvanOpFixture) with appshell_main.cpp as their main.
if(TARGET TvanCmd)
    add_library(TvanOpFixture STATIC ${CMAKE_CURRENT_LIST_DIR}/op_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/op_fixture.h)
    tvan_defaults(TvanOpFixture)
    target_include_directories(TvanOpFixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(TvanOpFixture PUBLIC TvanCmd TvanUI TvanDB TvanRes TvanPlat TvanTestSupport Qt6::Widgets
        Qt6::Test GTest::gtest)
endif()
