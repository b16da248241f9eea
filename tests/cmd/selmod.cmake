# The select-and-modify members of the selection command (1011): each made for its selection
# kind through clicks and windows in the view, their caches, bars, applies and undo steps.
if(TARGET TvanCmd)
    file(GLOB _tvan_selmod_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/selmod_*_test.cpp)
    tvan_test(cmd_selmod_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_selmod_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_selmod_tests ${dep})
        endif()
    endforeach()
endif()
