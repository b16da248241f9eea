# The move and copy command, the annotation scale command and the centre scroll on the
# fixture's drawing windows, through clicks, keys and the command input bar.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opmove_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opmove_*_test.cpp)
    tvan_test(cmd_opmove_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opmove_support.h ${_tvan_opmove_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opmove_tests ${dep})
        endif()
    endforeach()
endif()
