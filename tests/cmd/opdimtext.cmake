# Value texts, symbols and options of the dimension input commands: the symbol tables, the
# cleaner and the composition of decorated texts, and the option bars, value numbers and
# option strings of the commands on the fixture's drawing window.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opdimtext_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opdimtext_*_test.cpp)
    list(APPEND _tvan_opdimtext_sources ${CMAKE_CURRENT_LIST_DIR}/opdimtext_support.h)
    tvan_test(cmd_opdimtext_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${_tvan_opdimtext_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opdimtext_tests ${dep})
        endif()
    endforeach()
endif()
