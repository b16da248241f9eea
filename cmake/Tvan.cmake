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
# tvan_test_program(<name> SHARDS <n> SOURCES ... LIBS ...): one GoogleTest program registered
# with CTest as <n> processes. Tests run headless, with the source test data and the built shipped
# data at hand.
function(tvan_test_program name)
    cmake_parse_arguments(A "" "SHARDS" "SOURCES;LIBS" ${ARGN})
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
    math(EXPR last "${A_SHARDS} - 1")
    foreach(i RANGE ${last})
        set(test_name ${name})
        if(A_SHARDS GREATER 1)
            set(test_name ${name}/${i})
        endif()
        add_test(NAME ${test_name} COMMAND ${launcher} GTEST_TOTAL_SHARDS=${A_SHARDS} GTEST_SHARD_INDEX=${i}
                 $<TARGET_FILE:${name}> --gtest_brief=1)
    endforeach()
endfunction()

# The processes of one test program: one per this many sources, at most 8.
function(tvan_test_shards out sources)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    math(EXPR shards "(${count} + ${TVAN_TEST_SOURCES_PER_SHARD} - 1) / ${TVAN_TEST_SOURCES_PER_SHARD}")
    if(shards LESS 1)
        set(shards 1)
    elseif(shards GREATER 8)
        set(shards 8)
    endif()
    set(${out} ${shards} PARENT_SCOPE)
endfunction()

# Test programs of one area that share a main (GoogleTest's own or one of these files) are linked
# as one program, a bundle: most of a small test program's compile time is parsing the headers
# and most of its build is its link, so many small programs cost far more than one program of
# the same sources. The sources of each program stay together in its bundle's batches; the
# bundle runs as as many processes as its programs would (GoogleTest shares). A program name
# stays a build target that builds its bundle; its cases run with --gtest_filter on the bundle.
option(TVAN_TEST_BUNDLES "Link test programs sharing a main as one program per area" ON)
set(TVAN_TEST_BUNDLED_MAINS gtest_main appshell_main gui_main drawdb_main select_main)

# tvan_test(<name> [ALONE] SOURCES ... LIBS ...): a GoogleTest program. ALONE: never bundled
# (a program with its own compile definitions, or one that other targets name).
function(tvan_test name)
    cmake_parse_arguments(A "ALONE" "" "SOURCES;LIBS" ${ARGN})
    set(sources "")
    foreach(source ${A_SOURCES})
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND sources "${source}")
    endforeach()
    set(main "")
    foreach(source ${sources})
        if(source MATCHES "_main\\.cpp$")
            set(main "${source}")
            break()
        endif()
    endforeach()
    if(main)
        get_filename_component(stem "${main}" NAME_WE)
    elseif("GTest::gtest_main" IN_LIST A_LIBS)
        set(stem gtest_main)
    else()
        set(stem "")
    endif()
    if(NOT TVAN_TEST_BUNDLES OR A_ALONE OR NOT stem IN_LIST TVAN_TEST_BUNDLED_MAINS)
        tvan_test_shards(shards "${sources}")
        tvan_test_program(${name} SHARDS ${shards} SOURCES ${sources} LIBS ${A_LIBS})
        return()
    endif()
    list(GET sources 0 first)
    if(main)
        set(first "${main}")
    endif()
    file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}/tests" "${first}")
    string(REGEX REPLACE "/.*" "" area "${area}")
    string(REGEX REPLACE "_main$" "" kind "${stem}")
    set(bundle ${area}_${kind}_suite)
    list(REMOVE_ITEM sources "${main}")
    set_property(GLOBAL APPEND PROPERTY TVAN_TEST_BUNDLES_MADE ${bundle})
    set_property(GLOBAL APPEND PROPERTY TVAN_TEST_BUNDLE_${bundle}_PROGRAMS ${name})
    set_property(GLOBAL PROPERTY TVAN_TEST_BUNDLE_${bundle}_MAIN "${main}")
    set_property(GLOBAL PROPERTY TVAN_TEST_PROGRAM_${name}_SOURCES ${sources})
    set_property(GLOBAL PROPERTY TVAN_TEST_PROGRAM_${name}_LIBS ${A_LIBS})
    add_custom_target(${name})
endfunction()

# Makes the bundles that tvan_test collected (called once, after every test program). A source's
# file-level `using namespace` reaches every source after it in its batch, so a batch holds at
# most one program whose sources have one, after the programs that have none.
function(tvan_test_bundles)
    get_property(bundles GLOBAL PROPERTY TVAN_TEST_BUNDLES_MADE)
    if(NOT bundles)
        return()
    endif()
    list(REMOVE_DUPLICATES bundles)
    set(batch ${TVAN_TEST_BUNDLE_BATCH})
    if(TVAN_TEST_UNITY_BATCH LESS_EQUAL 1 OR batch LESS 1)
        set(batch 1)
    endif()
    foreach(bundle ${bundles})
        get_property(programs GLOBAL PROPERTY TVAN_TEST_BUNDLE_${bundle}_PROGRAMS)
        get_property(main GLOBAL PROPERTY TVAN_TEST_BUNDLE_${bundle}_MAIN)
        set(headers "")
        set(all_libs "")
        set(deps "")
        set(shards 0)
        set(opening "")
        set(closing "")
        foreach(program ${programs})
            get_property(sources GLOBAL PROPERTY TVAN_TEST_PROGRAM_${program}_SOURCES)
            get_property(libs GLOBAL PROPERTY TVAN_TEST_PROGRAM_${program}_LIBS)
            set(cpp ${sources})
            list(FILTER cpp INCLUDE REGEX "\\.cpp$")
            list(FILTER sources EXCLUDE REGEX "\\.cpp$")
            list(APPEND headers ${sources})
            set(directives "")
            foreach(source ${cpp})
                file(STRINGS "${source}" lines REGEX "^using namespace ")
                list(FILTER lines EXCLUDE REGEX "^using namespace std")
                list(APPEND directives ${lines})
            endforeach()
            set_property(GLOBAL PROPERTY TVAN_TEST_PROGRAM_${program}_CPP ${cpp})
            if(directives)
                list(APPEND closing ${program})
            else()
                list(APPEND opening ${program})
            endif()
            list(APPEND all_libs ${libs})
            tvan_test_shards(program_shards "${cpp}")
            math(EXPR shards "${shards} + ${program_shards}")
            get_property(program_deps TARGET ${program} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
            list(APPEND deps ${program_deps})
        endforeach()
        # Batches: each program with directives closes batches of its own; the others fill the
        # room before them (first fit), then batches of their own.
        set(batches 0)
        set(all_cpp "")
        if(main)
            list(APPEND all_cpp "${main}")
        endif()
        foreach(program ${closing} ${opening})
            get_property(cpp GLOBAL PROPERTY TVAN_TEST_PROGRAM_${program}_CPP)
            list(REMOVE_ITEM cpp ${all_cpp} "")
            list(APPEND all_cpp ${cpp})
            list(LENGTH cpp count)
            set(placed OFF)
            if(program IN_LIST opening AND count LESS_EQUAL batch)
                set(b 0)
                while(b LESS batches)
                    math(EXPR after "${size_${b}} + ${count}")
                    if(after LESS_EQUAL batch)
                        list(APPEND head_${b} ${cpp})
                        set(size_${b} ${after})
                        set(placed ON)
                        break()
                    endif()
                    math(EXPR b "${b} + 1")
                endwhile()
            endif()
            if(NOT placed)
                while(cpp)
                    list(SUBLIST cpp 0 ${batch} chunk)
                    list(LENGTH chunk n)
                    list(LENGTH cpp left)
                    if(n LESS left)
                        list(SUBLIST cpp ${n} -1 cpp)
                    else()
                        set(cpp "")
                    endif()
                    set(head_${batches} "")
                    set(tail_${batches} ${chunk})
                    set(size_${batches} ${n})
                    math(EXPR batches "${batches} + 1")
                endwhile()
            endif()
        endforeach()
        set(all_sources "")
        if(main)
            list(APPEND all_sources "${main}")
            set_source_files_properties("${main}" PROPERTIES UNITY_GROUP 0)
        endif()
        set(b 0)
        while(b LESS batches)
            foreach(source ${head_${b}} ${tail_${b}})
                set_source_files_properties("${source}" PROPERTIES UNITY_GROUP ${b})
            endforeach()
            list(APPEND all_sources ${head_${b}} ${tail_${b}})
            math(EXPR b "${b} + 1")
        endwhile()
        list(REMOVE_DUPLICATES all_libs)
        tvan_test_program(${bundle} SHARDS ${shards} SOURCES ${all_sources} ${headers} LIBS ${all_libs})
        if(TVAN_TEST_UNITY_BATCH GREATER 1)
            set_target_properties(${bundle} PROPERTIES UNITY_BUILD_MODE GROUP)
        endif()
        if(deps)
            list(REMOVE_DUPLICATES deps)
            add_dependencies(${bundle} ${deps})
        endif()
        foreach(program ${programs})
            add_dependencies(${program} ${bundle})
        endforeach()
    endforeach()
endfunction()

# Test programs compile their sources in batches (one object per batch): most of a test
# object's time is parsing the same headers (16 files cost about a quarter less than 8); a source
# that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION with the reason.
# Test programs' own sources are not optimised: their batches compile in about two thirds of the
# time at -O0 than at -O1 and half of that at -O2; the code under test keeps the build type's
# level. Empty: the build type's level everywhere.
set(TVAN_TEST_OPTIMIZE "-O0" CACHE STRING "Optimisation flag of test programs' own sources")
set(TVAN_TEST_UNITY_BATCH 16 CACHE STRING "Test sources compiled as one object (0 or 1: each alone)")
# The size of a bundle's batches (larger ones hold more programs without a `using namespace`).
set(TVAN_TEST_BUNDLE_BATCH 16 CACHE STRING "Sources of a test bundle compiled as one object")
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
