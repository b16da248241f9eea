# The point, rectangle, polygon and parallel-line commands on the fixture's drawing window with
# their option bar in its pane, through clicks and typing, checked in the database with undo.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opfigure_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opfigure_*_test.cpp)
    tvan_test(cmd_opfigure_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${CMAKE_CURRENT_LIST_DIR}/opfigure_support.h
            ${_tvan_opfigure_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opfigure_tests ${dep})
        endif()
    endforeach()
endif()
