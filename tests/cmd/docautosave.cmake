# The temporary save and its restore through the main frame's commands, on the command
# fixture's main window.
if(TARGET TvanCmd)
    file(GLOB _tvan_docautosave_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docautosave_*_test.cpp)
    tvan_test(cmd_docautosave_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_docautosave_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_docautosave_tests ${dep})
        endif()
    endforeach()
endif()
