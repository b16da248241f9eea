# The document's command dispatch: the command table, the operation base and its life cycle,
# interrupting operations, the previous-command record and remembered parameters, in a widget
# application (offscreen in the tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_dispatch_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dispatch_*_test.cpp)
    tvan_test(cmd_dispatch_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/dispatch_support.h
            ${_tvan_dispatch_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_dispatch_tests ${dep})
        endif()
    endforeach()
endif()
