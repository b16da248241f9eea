# Saving drawings: writing by file kind through working files and backups, the extra data
# held across a save, the save, save-as and close commands, and the platform's extended
# attributes and file-system probe, in a widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_docsave_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docsave_*_test.cpp)
    tvan_test(cmd_docsave_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/docsave_support.h
            ${_tvan_docsave_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_docsave_tests ${dep})
        endif()
    endforeach()
endif()
