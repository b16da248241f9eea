# SXF exchange of the drawing database: the library binding.
file(GLOB _tvan_sxf_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sxf_*_test.cpp)
tvan_test(db_sxf_tests SOURCES ${_tvan_sxf_tests} LIBS TvanDB common_lib GTest::gtest_main)
# Allocation failures while reading and writing: its own program, for it replaces the
# allocation functions.
tvan_test(db_sxfmem_tests ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/sxfmem_alloc_test.cpp LIBS TvanDB common_lib GTest::gtest_main)
