# Equal pitch of layered dimensions in the dimension modify command: chains, layer numbers
# and the spans applied in one undo step, on dimensions selected in the fixture's view.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_seldimpitch_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/seldimpitch_*_test.cpp)
    list(APPEND _tvan_seldimpitch_sources ${CMAKE_CURRENT_LIST_DIR}/seldimpitch_support.h)
    tvan_test(cmd_seldimpitch_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_seldimpitch_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_seldimpitch_tests ${dep})
        endif()
    endforeach()
endif()
