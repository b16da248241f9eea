# The cloud markup and text input commands on the fixture's drawing window with their option bar
# in its pane: loops and points clicked, values typed, dialogs and files answered, and the
# drawing, its undo steps and the saved file checked.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opnote_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opnote_*_test.cpp)
    tvan_test(cmd_opnote_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${CMAKE_CURRENT_LIST_DIR}/oppaint_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opnote_support.h
            ${_tvan_opnote_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opnote_tests ${dep})
        endif()
    endforeach()
endif()
