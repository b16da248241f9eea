# Common settings of the project's own targets.

set(TVAN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# Line tables and function names are all the optimised builds' debug information is used for
# (backtraces, profiles); full variable information doubles the compile time of small sources.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
set(TVAN_LINKER "" CACHE STRING "Linker for -fuse-ld (mold, lld, gold); empty: the compiler's default")
if(TVAN_LINKER)
    add_link_options(-fuse-ld=${TVAN_LINKER})
endif()

# Precompiled headers: the outside headers nearly every object parses (the standard library, Qt,
# GoogleTest; <QString> alone is 100,000 lines), compiled once per library and once per group of
# test programs. Project headers stay out, so every source still includes what it uses and
# builds the same with TVAN_PCH=OFF. QtTest stays out: its headers test the QT_*_LIB macros,
# which differ between test programs sharing one header.
# Off by default: GCC's headers here are 150-250 MB each, and mapping one into every compiler
# costs more system time than the parsing it saves (measure with scripts/build-time).
option(TVAN_PCH "Precompile the standard, Qt and test-framework headers" OFF)
set(TVAN_PCH_CORE
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <numbers>
    <optional> <set> <string> <utility> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QPointer> <QString>
    <QStringList> <QVariant>)
set(TVAN_PCH_GUI ${TVAN_PCH_CORE} <QColor> <QFont> <QImage> <QPainter> <QTransform>)
set(TVAN_PCH_WIDGETS ${TVAN_PCH_GUI}
    <QAction> <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QMenu> <QPushButton>
    <QWidget>)
set(TVAN_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# tvan_precompile(<target> CORE|GUI|WIDGETS [TEST]): the target's own precompiled header.
function(tvan_precompile target level)
    if(NOT TVAN_PCH)
        return()
    endif()
    set(headers ${TVAN_PCH_${level}})
    if("TEST" IN_LIST ARGN)
        list(APPEND headers ${TVAN_PCH_TEST})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
    # A header that cannot be used is reported instead of silently parsed again.
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
if(TVAN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Prefix for commands run under the sanitizers: puts tests/sanitizer's suppressions in effect.
    set(TVAN_SANITIZER_ENV sh ${PROJECT_SOURCE_DIR}/tests/sanitizer/env)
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
    tvan_unity(${name} ${TVAN_UNITY_BATCH})
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

find_program(TVAN_ENV_PROGRAM env REQUIRED)
# A locale with a decimal comma, compiled into the build tree, so that tests can prove that
# numbers are written and read the same whatever the process locale (no system locale needed).
find_program(TVAN_LOCALEDEF localedef)
set(TVAN_TEST_LOCPATH "${CMAKE_BINARY_DIR}/locale")
if(TVAN_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE AND NOT EXISTS "${TVAN_TEST_LOCPATH}/de_DE.UTF-8/LC_NUMERIC")
    file(MAKE_DIRECTORY "${TVAN_TEST_LOCPATH}")
    execute_process(COMMAND "${TVAN_LOCALEDEF}" -i de_DE -f UTF-8 "${TVAN_TEST_LOCPATH}/de_DE.UTF-8"
                    RESULT_VARIABLE tvan_localedef_result OUTPUT_QUIET ERROR_QUIET)
endif()
# CTest runs each test program in a few processes (one per this many sources, at most 8); ON:
# one process per test case, each case its own CTest test (slower, for finding a case by name).
option(TVAN_TEST_EACH_CASE "Register every test case with CTest on its own" OFF)
set(TVAN_TEST_SOURCES_PER_SHARD 4 CACHE STRING "Test sources per CTest process of a test program")
# tvan_test(<name> SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
# Tests run headless, with the source test data and the built shipped data at hand.
function(tvan_test name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    tvan_defaults(${name})
    target_link_libraries(${name} PRIVATE ${A_LIBS} TvanTestSupport GTest::gtest GTest::gmock)
    tvan_test_precompile(${name} ${A_LIBS})
    tvan_test_unity(${name})
    if(TVAN_TEST_OPTIMIZE)
        target_compile_options(${name} PRIVATE ${TVAN_TEST_OPTIMIZE})
    endif()
    # The environment goes through a launcher: a ';'-separated ENVIRONMENT list does not survive
    # gtest_discover_tests' property handling. The system's env starts in a tenth of the time of
    # `cmake -E env`, which every test case would pay.
    set(launcher "${TVAN_ENV_PROGRAM};QT_QPA_PLATFORM=offscreen;TVAN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;TVAN_DATA_DIR=${TVAN_DATA_OUTPUT_DIR};TVAN_CORPUS=${PROJECT_SOURCE_DIR}/../shared/corpus;LOCPATH=${TVAN_TEST_LOCPATH}")
    set(discovery_timeout 5)
    if(TVAN_SANITIZE)
        # Sanitizer runs read the suppression files; listing a program's tests starts slower.
        list(APPEND launcher ${TVAN_SANITIZER_ENV})
        set(discovery_timeout 120)
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    if(TVAN_TEST_EACH_CASE)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_timeout})
        return()
    endif()
    # A few processes per program, each running its share of the cases: starting the
    # application and its libraries costs more than most cases, so a process per case spent
    # most of the suite's time starting. A failing share prints the failing cases' names.
    list(LENGTH A_SOURCES sources)
    math(EXPR shards "(${sources} + ${TVAN_TEST_SOURCES_PER_SHARD} - 1) / ${TVAN_TEST_SOURCES_PER_SHARD}")
    if(shards LESS 1)
        set(shards 1)
    elseif(shards GREATER 8)
        set(shards 8)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
        set(test_name ${name})
        if(shards GREATER 1)
            set(test_name ${name}/${i})
        endif()
        add_test(NAME ${test_name} COMMAND ${launcher} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${i}
                 $<TARGET_FILE:${name}> --gtest_brief=1)
    endforeach()
endfunction()

# Test programs compile their sources in batches (one object per batch): most of a test
# object's time is parsing the same headers (16 files cost about a quarter less than 8); a source
# that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION with the reason.
# Test programs' own sources need little optimisation and compile about a quarter faster at -O1;
# the code under test keeps the build type's level. Empty: the build type's level everywhere.
set(TVAN_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation flag of test programs' own sources")
set(TVAN_TEST_UNITY_BATCH 16 CACHE STRING "Test sources compiled as one object (0 or 1: each alone)")
function(tvan_test_unity target)
    tvan_unity(${target} ${TVAN_TEST_UNITY_BATCH})
endfunction()

# Library sources are batched the same way (a batch of 8 costs about a quarter of its files
# compiled alone, 16 a seventh less again); every file-level name in a library's sources is unique
# in that library.
set(TVAN_UNITY_BATCH 16 CACHE STRING "Library sources compiled as one object (0 or 1: each alone)")
function(tvan_unity target batch)
    if(batch GREATER 1)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${batch})
        # GCC takes an included source for a header and warns of every test fixture in an
        # anonymous namespace.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# The precompiled headers of the test programs: one per kind (widget programs and the others),
# made by a small host program and reused by every test program of that kind (their compile
# options agree; only macros no precompiled header tests differ).
function(tvan_test_pch_hosts)
    if(NOT TVAN_PCH)
        return()
    endif()
    set(host_source ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
    add_executable(TvanTestPchGui ${host_source})
    tvan_defaults(TvanTestPchGui)
    target_link_libraries(TvanTestPchGui PRIVATE Qt6::Gui GTest::gtest GTest::gmock)
    tvan_precompile(TvanTestPchGui GUI TEST)
    add_executable(TvanTestPchWidgets ${host_source})
    tvan_defaults(TvanTestPchWidgets)
    target_link_libraries(TvanTestPchWidgets PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    tvan_precompile(TvanTestPchWidgets WIDGETS TEST)
endfunction()

# tvan_test_precompile(<target> <libs>...): reuses the test header of the target's kind.
function(tvan_test_precompile target)
    if(NOT TVAN_PCH OR NOT TARGET TvanTestPchGui)
        return()
    endif()
    set(host TvanTestPchGui)
    foreach(lib ${ARGN})
        if(lib MATCHES "^(TvanUI|TvanCmd|TvanOpFixture|TvaneLtApp|Qt6::Widgets|Qt6::Test)$")
            set(host TvanTestPchWidgets)
        endif()
    endforeach()
    target_precompile_headers(${target} REUSE_FROM ${host})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
