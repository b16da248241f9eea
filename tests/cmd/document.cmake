# The document: titles, closing, view services, input routing to the operation and redraw
# requests, in a widget application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_document_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/document_*_test.cpp)
    tvan_test(cmd_document_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/document_support.h
            ${_tvan_cmd_document_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
endif()
