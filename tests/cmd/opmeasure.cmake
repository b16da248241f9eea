# The measuring commands and the calculator on the fixture's drawing window with the command
# input bar in its pane: clicks, bar controls, the text history and the clipboard.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opmeasure_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opmeasure_*_test.cpp)
    tvan_test(cmd_opmeasure_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opint_support.h ${CMAKE_CURRENT_LIST_DIR}/opmeasure_support.h
            ${_tvan_opmeasure_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opmeasure_tests ${dep})
        endif()
    endforeach()
endif()
