# Commands that a waiting caller starts or that end in a save or the print settings: the point
# request (1701), the reference point before a save (57604, 1004) and the print-sheet frame
# (1005-1007), driven through clicks on the fixture's views, the file-chooser hook and a
# printer source that the tests replace.
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opauto_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opauto_*_test.cpp)
    tvan_test(cmd_opauto_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opint_support.h ${CMAKE_CURRENT_LIST_DIR}/opauto_support.h ${_tvan_opauto_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opauto_tests ${dep})
        endif()
    endforeach()
endif()
