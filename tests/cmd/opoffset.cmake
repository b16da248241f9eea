# The commands that build on existing geometry: offset, line envelope and trace, started from
# their command table rows on the fixture's drawing window with their option bars, through
# clicks and typing, checked in the database and its undo.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opoffset_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opoffset_*_test.cpp)
    tvan_test(cmd_opoffset_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${CMAKE_CURRENT_LIST_DIR}/opoffset_support.h
            ${_tvan_opoffset_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opoffset_tests ${dep})
        endif()
    endforeach()
endif()
