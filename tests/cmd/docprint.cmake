# Printing and PDF output of a drawing: the sheet check against the printer's papers, the
# document's paper, the print commands and one printed sheet, and the PDF output command, in a
# widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_docprint_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docprint_*_test.cpp)
    tvan_test(cmd_docprint_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/docprint_support.h
            ${_tvan_docprint_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_docprint_tests ${dep})
        endif()
    endforeach()
endif()
