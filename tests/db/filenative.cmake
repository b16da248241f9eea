# The native drawing file container: hand-laid files, round trips, damaged files, the whole
# file writer and reader through the tvg_tool utility, which saves and opens files until the
# application does.
add_executable(tvg_tool
    ${CMAKE_CURRENT_LIST_DIR}/../tools/tvg_tool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/tvg_sample.cpp)
tvan_defaults(tvg_tool)
target_link_libraries(tvg_tool PRIVATE TvanDB Qt6::Gui)

file(GLOB _db_file_native_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/file_native_*_test.cpp)
tvan_test(db_file_native_tests ALONE
    SOURCES ${_db_file_native_tests} ${CMAKE_CURRENT_LIST_DIR}/../tools/tvg_sample.cpp
    LIBS TvanDB Qt6::Gui GTest::gtest_main)
target_compile_definitions(db_file_native_tests PRIVATE TVG_TOOL="$<TARGET_FILE:tvg_tool>")
add_dependencies(db_file_native_tests tvg_tool)
# The converter bound from the UI library file by absolute path.
target_compile_definitions(db_file_native_tests PRIVATE TVAN_UI_LIB="$<TARGET_FILE:TvanUI>"
                                                        TVAN_PLAT_LIB="$<TARGET_FILE:TvanPlat>")
add_dependencies(db_file_native_tests TvanUI)
