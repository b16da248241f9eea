# The tolerance style and datum letter dialogs and the tolerance style and datum pages of the
# property sheet, through the command test fixture.
if(TARGET TvanCmd)
    file(GLOB _tvan_propgt_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/propgt_*_test.cpp)
    tvan_test(cmd_propgt_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/propsheet_support.h
            ${CMAKE_CURRENT_LIST_DIR}/propsheet_stydlg_support.h ${CMAKE_CURRENT_LIST_DIR}/propgt_support.h
            ${_tvan_propgt_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_propgt_tests ${dep})
        endif()
    endforeach()
endif()
