# Build-wide switches of the suite.
#
# KOZU_FLAVOUR picks which of the two products this tree builds:
#   LINUX   - libKozuMfpComm and NorvaleScanner
#   WINDOWS - KozuMfpComm, pelkScanner and PrinterStatusMonitor, run here over
#             the stand-in layer in platform/
# The flavour is our own compile-time switch; the host's OS macros never decide
# behaviour that differs between the two products.
set(KOZU_FLAVOUR "LINUX" CACHE STRING "Product flavour: LINUX or WINDOWS")
set_property(CACHE KOZU_FLAVOUR PROPERTY STRINGS LINUX WINDOWS)
if(NOT KOZU_FLAVOUR MATCHES "^(LINUX|WINDOWS)$")
    message(FATAL_ERROR "KOZU_FLAVOUR must be LINUX or WINDOWS, not '${KOZU_FLAVOUR}'")
endif()

option(KOZU_BUILD_GUI "Build the client programs and their tests" ON)
option(KOZU_BUILD_TESTS "Build the tests" ON)
option(KOZU_BUILD_BENCH "Build the benchmarks" ON)
option(KOZU_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KOZU_TSAN "Build with ThreadSanitizer (use with KOZU_BUILD_GUI=OFF)" OFF)
if(KOZU_SANITIZE AND KOZU_TSAN)
    message(FATAL_ERROR "KOZU_SANITIZE and KOZU_TSAN cannot be combined")
endif()

find_program(KOZU_CCACHE ccache)
if(KOZU_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${KOZU_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KOZU_CCACHE}")
endif()

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Every target of ours links this: the flavour switch and the warning level.
add_library(kozu_build_options INTERFACE)
add_library(kozu::build_options ALIAS kozu_build_options)
if(KOZU_FLAVOUR STREQUAL "WINDOWS")
    target_compile_definitions(kozu_build_options INTERFACE KOZU_WINDOWS_BUILD=1)
else()
    target_compile_definitions(kozu_build_options INTERFACE KOZU_WINDOWS_BUILD=0)
endif()
target_compile_definitions(kozu_build_options INTERFACE
    QT_DEPRECATED_WARNINGS QT_NO_FOREACH)
target_compile_options(kozu_build_options INTERFACE -Wall -Wextra)

if(KOZU_SANITIZE)
    target_compile_options(kozu_build_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(kozu_build_options INTERFACE -fsanitize=address,undefined)
endif()
if(KOZU_TSAN)
    target_compile_options(kozu_build_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(kozu_build_options INTERFACE -fsanitize=thread)
endif()

set(CMAKE_BUILD_RPATH_USE_ORIGIN OFF)
