# The rotation, scale and array commands on the fixture's drawing window with the command input
# bar in pane 6: their rows, clicks and typed values, the drawing and its undo, the array preview.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opxform_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opxform_*_test.cpp)
    tvan_test(cmd_opxform_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/opxform_support.h
            ${_tvan_opxform_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opxform_tests ${dep})
        endif()
    endforeach()
endif()
