# The IGES file of the 3D export and its dialog on the main frame's command road.
if(TARGET TvanCmd)
    file(GLOB _tvan_iges_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/iges_*_test.cpp)
    tvan_test(cmd_iges_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_iges_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_iges_tests ${dep})
        endif()
    endforeach()
endif()
