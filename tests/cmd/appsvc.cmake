# The application's services over its documents (enumeration, broadcasts, automation waits,
# print setup) and the routing of keys and the wheel, in a widget application.
if(TARGET TvanCmd)
    file(GLOB _tvan_appsvc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/appsvc_*_test.cpp)
    tvan_test(cmd_appsvc_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/appsvc_support.h
            ${_tvan_appsvc_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_appsvc_tests ${dep})
        endif()
    endforeach()
endif()
