# The annotation-mark commands (balloon, marker, leader line, leader text) and their shared
# numbering and text cut, through clicks and typing on the fixture's drawing window.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opmark_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opmark_*_test.cpp)
    tvan_test(cmd_opmark_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${_tvan_opmark_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opmark_tests ${dep})
        endif()
    endforeach()
endif()
