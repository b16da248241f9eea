# Opening drawings into the document by their kind, the open options, the share lock on the
# open file and the password gate, in a widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_docopen_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/docopen_*_test.cpp)
    tvan_test(cmd_docopen_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/docopen_main.cpp ${CMAKE_CURRENT_LIST_DIR}/docopen_support.h
            ${_tvan_docopen_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_docopen_tests ${dep})
        endif()
    endforeach()
endif()
