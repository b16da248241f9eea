# The reshaping edit commands: corner, end points, trim to crossing, divide and markup erase,
# started from their command table rows on the fixture's drawing window, driven by clicks,
# the option bar and typing, checked on the entities and on undo and redo.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opreshape_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opreshape_*_test.cpp)
    tvan_test(cmd_opreshape_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${CMAKE_CURRENT_LIST_DIR}/opoffset_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opreshape_support.h ${_tvan_opreshape_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opreshape_tests ${dep})
        endif()
    endforeach()
endif()
