# The operation base's life cycle: steps, back steps, the end of a command, undo inside it,
# prompts with the automation's texts and remembered values, over drawings with views in a
# widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_oplife_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/oplife_*_test.cpp)
    tvan_test(cmd_oplife_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/oplife_support.h
            ${_tvan_oplife_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_oplife_tests ${dep})
        endif()
    endforeach()
endif()
