# The dimension input commands on the fixture's drawing window: the shared placement steps,
# the length, progressive, one-arrow and oblique dimensions and their runs, through clicks and
# keys.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opdim_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opdim_*_test.cpp)
    tvan_test(cmd_opdim_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opdim_support.h ${_tvan_opdim_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opdim_tests ${dep})
        endif()
    endforeach()
endif()
