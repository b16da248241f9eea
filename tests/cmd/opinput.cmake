# Pointer and key input of the operations, snapping, navigation, typed coordinates and the
# view's in-place text edit, through the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_opinput_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opinput_*_test.cpp)
    tvan_test(cmd_opinput_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_opinput_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opinput_tests ${dep})
        endif()
    endforeach()
endif()
