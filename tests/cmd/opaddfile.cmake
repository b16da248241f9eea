# Drawing placement on the fixture's drawing window: the file dialog answered by the platform
# hook, placements clicked into the view and the option bar typed into.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opaddfile_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opaddfile_*_test.cpp)
    tvan_test(cmd_opaddfile_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opmove_support.h ${_tvan_opaddfile_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opaddfile_tests ${dep})
        endif()
    endforeach()
endif()
