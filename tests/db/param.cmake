# Parametric entities: the length, radius and angle parameters, their region tables and
# records, parameter-point tables and the numbering of parameters.
file(GLOB _tvan_param_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/param_*_test.cpp)
tvan_test(db_param_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawdb_main.cpp ${_tvan_param_tests}
    LIBS TvanDB TvanFont Qt6::Gui)
