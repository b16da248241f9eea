# The line command on the fixture's drawing window with the command input bar in its pane:
# constraints, tangent ends, undo inside a run and relative input, through clicks and typing.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opline_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opline_*_test.cpp)
    tvan_test(cmd_opline_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${_tvan_opline_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opline_tests ${dep})
        endif()
    endforeach()
endif()
