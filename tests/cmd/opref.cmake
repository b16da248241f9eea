# Values taken from the drawing on top of a waiting command: the origins, the layer of a
# picked entity, the measure-reference command and the initial values from an entity.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opref_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opref_*_test.cpp)
    tvan_test(cmd_opref_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opint_support.h ${_tvan_opref_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opref_tests ${dep})
        endif()
    endforeach()
endif()
