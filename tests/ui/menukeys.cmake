# The user menus and shortcut keys of the frame library: key table and key manager, menu
# manager, owner-drawn menus, virtual keys and accelerator tables, in a widget application.
file(GLOB _tvan_menukeys_ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/menukeys_*_test.cpp)
tvan_test(ui_menukeys_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_test_env.h
        ${CMAKE_CURRENT_LIST_DIR}/menukeys_support.h ${_tvan_menukeys_ui_sources}
    LIBS TvanUI TvanRes Qt6::Widgets Qt6::Test)
