# The circle and arc commands on the fixture's drawing window with the command input bar in its
# pane: constructions, the radius box and its lock, repeat, the finish, the arc phase and the
# style load, through clicks and typing.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opcircle_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opcircle_*_test.cpp)
    tvan_test(cmd_opcircle_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${_tvan_opcircle_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opcircle_tests ${dep})
        endif()
    endforeach()
endif()
