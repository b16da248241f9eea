# The document's drawing-level, settings, outside and automation commands through the command
# test fixture; outside commands start tvan_argdump, which writes the arguments it was given.
if(TARGET TvanCmd)
    add_executable(tvan_argdump ${CMAKE_CURRENT_LIST_DIR}/../tools/argdump.cpp)
    tvan_defaults(tvan_argdump)
    file(GLOB _tvan_doclevel_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/doclevel_*_test.cpp)
    tvan_test(cmd_doclevel_tests ALONE
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/docstate_support.h
            ${CMAKE_CURRENT_LIST_DIR}/doclevel_support.h ${_tvan_doclevel_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanRes TvanPlat Qt6::Widgets Qt6::Test)
    target_compile_definitions(cmd_doclevel_tests PRIVATE TVAN_ARGDUMP="$<TARGET_FILE:tvan_argdump>")
    add_dependencies(cmd_doclevel_tests tvan_argdump)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_doclevel_tests ${dep})
        endif()
    endforeach()
endif()
