# The command input bar, its items and the candidate and block-edit bars, on the main frame's
# panes through the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_rbar_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/rbar_*_test.cpp)
    tvan_test(cmd_rbar_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${_tvan_rbar_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_rbar_tests ${dep})
        endif()
    endforeach()
endif()
