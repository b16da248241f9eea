# The paint, hatching and projection commands on the fixture's drawing window with their option
# bar in its pane, through clicks and typing, checked in the database and its undo.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_oppaint_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/oppaint_*_test.cpp)
    tvan_test(cmd_oppaint_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${CMAKE_CURRENT_LIST_DIR}/oppaint_support.h
            ${_tvan_oppaint_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
endif()
