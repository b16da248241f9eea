# The parametric execution commands on the fixture's drawing window: records, variables,
# execution, order and names, the property pages and the placement's parameter document.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_paramexe_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/paramexe_*_test.cpp)
    tvan_test(cmd_paramexe_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opmove_support.h ${CMAKE_CURRENT_LIST_DIR}/paramexe_support.h
            ${_tvan_paramexe_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_paramexe_tests ${dep})
        endif()
    endforeach()
endif()
