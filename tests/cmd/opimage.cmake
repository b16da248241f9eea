# The image placement through the fixture's drawing window: file dialogs answered by the
# platform hook, the converter program (the real one and a stand-in that copies, fails or
# hangs), clicks and the option bar, checked in the database.
if(TARGET TvanOpFixture AND TARGET Gravelin)
    find_package(TIFF REQUIRED)
    add_executable(tvan_opimage_stub ${CMAKE_CURRENT_LIST_DIR}/opimage_stub.cpp)
    tvan_defaults(tvan_opimage_stub)
    file(GLOB _tvan_opimage_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/opimage_*_test.cpp)
    tvan_test(cmd_opimage_tests ALONE
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/appshell_main.cpp ${CMAKE_CURRENT_LIST_DIR}/rbar_support.h
            ${CMAKE_CURRENT_LIST_DIR}/opcurve_support.h ${_tvan_opimage_sources}
        LIBS TvanOpFixture TvanCmd TvanUI TvanDB TvanImage TvanRes TvanPlat TIFF::TIFF Qt6::Widgets Qt6::Test)
    target_compile_definitions(cmd_opimage_tests PRIVATE TVAN_GRAVELIN="$<TARGET_FILE:Gravelin>"
                                                         TVAN_OPIMAGE_STUB="$<TARGET_FILE:tvan_opimage_stub>")
    add_dependencies(cmd_opimage_tests Gravelin tvan_opimage_stub)
    foreach(dep TvanStyleData TvanDefaultFont)
        if(TARGET ${dep})
            add_dependencies(cmd_opimage_tests ${dep})
        endif()
    endforeach()
endif()
