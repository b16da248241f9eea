# The batch converter: its exports in process, and the host program driving it from an
# installed tree.
file(GLOB _tvan_batchconv_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/batchconv_*_test.cpp)
tvan_test(batchconv_tests ALONE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/batchconv_support.h ${_tvan_batchconv_sources}
    LIBS TvaneCv TvanUI TvanDB TvanPlat GTest::gtest_main)
add_dependencies(batchconv_tests tvane-batchconv TvConv)
target_compile_definitions(batchconv_tests PRIVATE
    TVAN_CMAKE_COMMAND="${CMAKE_COMMAND}" TVAN_BUILD_DIR="${CMAKE_BINARY_DIR}")
# The two dialogs of the UI library bound by name, in a widget application (offscreen).
file(GLOB _tvan_batchgui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/batchgui_*_test.cpp)
tvan_test(batchgui_tests
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/gui_main.cpp ${_tvan_batchgui_sources}
    LIBS TvaneCv TvanUI TvanDB TvanPlat Qt6::Widgets)
