# Commands on top of commands: the interrupt rules, scroll and zoom, construction lines and
# their stretch, on the fixture's drawing window with the command input bar in its pane.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opint_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opint_*_test.cpp)
    tvan_test(cmd_opint_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opint_support.h ${_tvan_opint_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opint_tests ${dep})
        endif()
    endforeach()
endif()
