# The view's clipboard commands and the drawing's picture, through the command fixture's main
# window and its keys.
if(TARGET TvanCmd)
    file(GLOB _tvan_docclip_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docclip_*_test.cpp)
    tvan_test(cmd_docclip_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_docclip_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_docclip_tests ${dep})
        endif()
    endforeach()
endif()
