# Mouse and key input of the drawing view, its cursors and its right-button menus, in a widget
# application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_viewinput_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/viewinput_*_test.cpp)
    tvan_test(cmd_viewinput_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/viewinput_support.h
            ${_tvan_cmd_viewinput_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_viewinput_tests ${dep})
        endif()
    endforeach()
endif()
