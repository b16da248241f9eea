# The TIFF to bitmap converter program, run as the image placement runs it.
if(TARGET Gravelin)
    find_package(TIFF REQUIRED)
    tvan_test(outside_gravelin_tests ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/gravelin_convert_test.cpp
        LIBS TvanImage TvanPlat TIFF::TIFF Qt6::Gui GTest::gtest_main)
    target_compile_definitions(outside_gravelin_tests PRIVATE TVAN_GRAVELIN="$<TARGET_FILE:Gravelin>")
    add_dependencies(outside_gravelin_tests Gravelin)
endif()
