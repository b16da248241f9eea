# The select command (1011): its common attribute with the bar's attribute controls, the
# automation selection request, and the dynamic drag of nodes and of the selection through
# the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_opselect_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opselect_*_test.cpp)
    tvan_test(cmd_opselect_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_opselect_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opselect_tests ${dep})
        endif()
    endforeach()
endif()
