# The rubber band, the overlay and its capture on the drawing view, the view's mouse flags and
# key messages, and the window messages as events, in a widget application (offscreen in the
# tests).
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_opband_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opband_*_test.cpp)
    tvan_test(cmd_opband_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/opband_support.h
            ${_tvan_cmd_opband_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
endif()
