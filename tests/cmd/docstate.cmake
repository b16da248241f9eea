# The document's command state: enabling rules and check marks, point modes, quick buttons and
# the status bar, through the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_docstate_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docstate_*_test.cpp)
    tvan_test(cmd_docstate_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/docstate_support.h
            ${_tvan_docstate_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_docstate_tests ${dep})
        endif()
    endforeach()
endif()
