# The property sheet: its frame, the sheet and its message, the page base and the curve modify
# pages, through the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_propsheet_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/propsheet_*_test.cpp)
    tvan_test(cmd_propsheet_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/propsheet_support.h
            ${_tvan_propsheet_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_propsheet_tests ${dep})
        endif()
    endforeach()
endif()
