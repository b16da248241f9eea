# The application's menu and key set-up: command-name table, built-in menus and accelerators,
# customisation-page trees, menu resources and command strings, in a widget application.
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_menukeys_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/menukeys_*_test.cpp)
    tvan_test(cmd_menukeys_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/../ui/menukeys_support.h
            ${_tvan_cmd_menukeys_sources}
        LIBS TvanCmd TvanUI TvanRes Qt6::Widgets Qt6::Test)
endif()
