# The block and symbol registration command and the document's partial saves and child
# documents: selections made with clicks, base points clicked, names typed into the bar, the
# file dialogs answered, and the drawing, its undo steps and the files written checked.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opsymb_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opsymb_*_test.cpp)
    tvan_test(cmd_opsymb_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/opsymb_support.h
            ${_tvan_opsymb_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opsymb_tests ${dep})
        endif()
    endforeach()
endif()
