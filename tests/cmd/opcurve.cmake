# The ellipse, elliptic-arc, free-curve and hole-symbol commands on the fixture's drawing window
# with their option bar in its pane, through clicks and typing, checked in the database.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opcurve_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opcurve_*_test.cpp)
    tvan_test(cmd_opcurve_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${_tvan_opcurve_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opcurve_tests ${dep})
        endif()
    endforeach()
endif()
