# The application shell: start-up and shut-down, the running-instance hand-over, shell
# registration, printers and the main frame, in a widget application.
if(TARGET TvanCmd)
    file(GLOB _tvan_appshell_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/appshell_*_test.cpp)
    # Alone: its instance-link test opens its temporary home's folders to another user, which
    # a program-wide temporary home of other command tests would close again.
    tvan_test(cmd_appshell_tests ALONE
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_appshell_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_appshell_tests ${dep})
        endif()
    endforeach()
endif()
