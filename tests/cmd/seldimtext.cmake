# Value texts of the dimension modify command: the decoration lists and codes, the stripping
# and composition of decorated values on dimensions in a drawing, the decoration handler with
# its saved texts and undo steps, and the value and style dialogs answered by the test.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_seldimtext_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/seldimtext_*_test.cpp)
    tvan_test(cmd_seldimtext_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_seldimtext_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_seldimtext_tests ${dep})
        endif()
    endforeach()
endif()
