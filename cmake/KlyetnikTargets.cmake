# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later

# How every target of the project is declared: a module, a program, a test. One place for the include folder,
# the warnings, Qt's hygiene defines and AUTOMOC.

# Warning flags shared by every target of the project.
function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                                             -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
    if(KL_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Qt hygiene for every target that uses Qt: no implicit conversions from 8-bit strings, no connections
# without a context object.
function(project_qt_defines target)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)
endfunction()

function(_kl_defaults target uses_qt)
    project_warnings(${target})
    if(uses_qt)
        project_qt_defines(${target})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# kl_module(<name> [QT] SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
# A module of the program: the static library kl_<name>, whose headers are included as "<folder>/<file>.h".
function(kl_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "SOURCES;PUBLIC;PRIVATE")
    add_library(kl_${name} STATIC ${arg_SOURCES})
    target_include_directories(kl_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(kl_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    _kl_defaults(kl_${name} "${arg_QT}")
endfunction()

# kl_program(<name> [QT] SOURCES <files...> [LINKS <libs...>])
# A program: the product itself, a build tool or a benchmark.
function(kl_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "SOURCES;LINKS")
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${arg_LINKS})
    _kl_defaults(${name} "${arg_QT}")
endfunction()

# Seconds a test program may take to list its tests, under an emulator or on a slow machine too.
set(KL_DISCOVERY_TIMEOUT 60)

# kl_test(<name> [QT] [PROGRAM] [NO_DISCOVER] [SERIAL] SOURCES <files...> [LINKS <libs...>] [DEFINES <defs...>]
#         [LABELS <labels...>])
# A GoogleTest executable whose tests ctest finds one by one. PROGRAM: it starts the real program, whose
# path it gets as KL_APP_PATH and which is built first. NO_DISCOVER: the caller adds the tests itself. SERIAL:
# its tests run alone, for a nested compositor that loses its clients' first input under the load of
# another test.
function(kl_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT;PROGRAM;NO_DISCOVER;SERIAL" "" "SOURCES;LINKS;DEFINES;LABELS")
    kl_program(${name} ${arg_QT} SOURCES ${arg_SOURCES} LINKS ${arg_LINKS})
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
    if(arg_PROGRAM)
        target_compile_definitions(${name} PRIVATE KL_APP_PATH="$<TARGET_FILE:klyetnik>")
        add_dependencies(${name} klyetnik)
    endif()
    if(NOT arg_NO_DISCOVER)
        set(properties)
        if(arg_LABELS)
            list(APPEND properties LABELS "${arg_LABELS}")
        endif()
        if(arg_SERIAL)
            list(APPEND properties RUN_SERIAL TRUE)
        endif()
        if(properties)
            gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${KL_DISCOVERY_TIMEOUT} PROPERTIES ${properties})
        else()
            gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${KL_DISCOVERY_TIMEOUT})
        endif()
    endif()
endfunction()
