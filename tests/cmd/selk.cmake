# The selection base of the selecting commands: modes, back steps, the selection bar and its
# filters, through the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_selk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/selk_*_test.cpp)
    tvan_test(cmd_selk_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/selk_support.h
            ${_tvan_selk_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_selk_tests ${dep})
        endif()
    endforeach()
endif()
