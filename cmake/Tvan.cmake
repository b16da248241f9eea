# Common settings of the project's own targets.

set(TVAN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(TVAN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# tvan_defaults(<target>): warnings and the include root (the repository top).
function(tvan_defaults target)
    target_compile_options(${target} PRIVATE ${TVAN_WARNINGS})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# tvan_shared_library(<name> SOURCES ... LIBS ...): one deliverable.
function(tvan_shared_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} SHARED ${A_SOURCES})
    tvan_defaults(${name})
    target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# tvan_test(<name> SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
# Tests run headless, with the source test data and the built shipped data at hand.
function(tvan_test name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    tvan_defaults(${name})
    target_link_libraries(${name} PRIVATE ${A_LIBS} TvanTestSupport GTest::gtest GTest::gmock)
    # The environment goes through a launcher: a ';'-separated ENVIRONMENT list does not survive
    # gtest_discover_tests' property handling.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;TVAN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;TVAN_DATA_DIR=${TVAN_DATA_OUTPUT_DIR};TVAN_CORPUS=${PROJECT_SOURCE_DIR}/../shared/corpus")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
