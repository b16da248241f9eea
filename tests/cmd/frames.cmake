# The drawing window of the application library in a widget application.
if(TARGET TvanCmd)
    file(GLOB _tvan_cmd_frames_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/frames_*_test.cpp)
    tvan_test(cmd_frames_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/../ui/gui_main.cpp ${CMAKE_CURRENT_LIST_DIR}/../ui/frame_support.h
            ${_tvan_cmd_frames_sources}
        LIBS TvanCmd TvanUI TvanDB TvanRes Qt6::Widgets Qt6::Test)
endif()
