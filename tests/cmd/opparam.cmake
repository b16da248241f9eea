# Remembered command parameters and option-bar exchange: the "Command.Val" file, the packet's
# exchange and option strings of the operation base, and the exchange routines over real kit
# controls, in a widget application (offscreen in the tests).
if(TARGET TvanOpFixture)
    file(GLOB _tvan_opparam_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opparam_*_test.cpp)
    tvan_test(cmd_opparam_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${_tvan_opparam_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opparam_tests ${dep})
        endif()
    endforeach()
endif()
