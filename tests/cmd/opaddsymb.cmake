# Symbol placement: files chosen through the file-dialog hook, placed with clicks on the
# fixture's view, options driven through the command input bar and keys, the base-point
# document answered with a click, the drawing and its undo steps checked.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opaddsymb_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opaddsymb_*_test.cpp)
    tvan_test(cmd_opaddsymb_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/opsymb_support.h
            ${_tvan_opaddsymb_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opaddsymb_tests ${dep})
        endif()
    endforeach()
endif()
