# The Windows host, cross-compiled with mingw-w64 against recording doubles of the engine and the
# plug-ins, and its tests under Wine (label "wine"). On unless QUENRIDGE_WINDOWS=0 is set in the
# environment (scripts/setup-deps.sh reads the same switch) or QUENRIDGE_WINDOWS_HOST is OFF.
if("$ENV{QUENRIDGE_WINDOWS}" STREQUAL "0")
  set(windows_host_default OFF)
else()
  set(windows_host_default ON)
endif()
option(QUENRIDGE_WINDOWS_HOST "Cross-build the Windows host and test it under Wine" ${windows_host_default})
if(NOT QUENRIDGE_WINDOWS_HOST)
  return()
endif()

find_program(QUENRIDGE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QUENRIDGE_WINE64 wine64 PATHS /usr/lib/wine)
find_program(QUENRIDGE_XVFB_RUN xvfb-run)
if(NOT QUENRIDGE_MINGW_CXX OR NOT QUENRIDGE_WINE64 OR NOT QUENRIDGE_XVFB_RUN)
  message(WARNING "Windows host skipped: mingw-w64, wine64 or xvfb-run is missing (scripts/setup-deps.sh installs them)")
  return()
endif()

include(ExternalProject)
set(windows_build ${CMAKE_BINARY_DIR}/host_windows)
set(windows_launcher "")
if(CCACHE_PROGRAM)
  set(windows_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_BINARY_DIR}/ccache-launcher)
endif()
ExternalProject_Add(host_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/host_windows
  BINARY_DIR ${windows_build}/build
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
    ${windows_launcher}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 4
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${windows_build}/build/bin/tst_host_windows.exe ${windows_build}/build/bin/quenridge.exe)

# One Wine prefix for the run, made once; the tests share it one at a time (they set its registry).
set(wine_prefix ${windows_build}/wineprefix)
set(wine_runner ${PROJECT_SOURCE_DIR}/tests/host_windows/run_under_wine.sh)
set(wine_environment "QUENRIDGE_WINE64=${QUENRIDGE_WINE64}")
add_test(NAME host_windows.wineprefix COMMAND sh ${wine_runner} prefix ${wine_prefix})
set_tests_properties(host_windows.wineprefix PROPERTIES
  LABELS wine FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine_prefix TIMEOUT 900 ENVIRONMENT "${wine_environment}")

# Each test case of the test program is a test of its own.
set(windows_test_sources
  ${PROJECT_SOURCE_DIR}/tests/host_windows/tst_window.cpp
  ${PROJECT_SOURCE_DIR}/tests/host_windows/tst_program.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_test_sources})
foreach(source IN LISTS windows_test_sources)
  file(STRINGS ${source} case_lines REGEX "^TEST_CASE\\([a-z0-9_]+\\)")
  foreach(line IN LISTS case_lines)
    string(REGEX REPLACE "^TEST_CASE\\(([a-z0-9_]+)\\).*" "\\1" case ${line})
    add_test(NAME host_windows.${case}
      COMMAND sh ${wine_runner} run ${wine_prefix} ${windows_build}/build/bin/tst_host_windows.exe ${case})
    set_tests_properties(host_windows.${case} PROPERTIES
      LABELS wine FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine_prefix TIMEOUT 600
      ENVIRONMENT "${wine_environment}")
  endforeach()
endforeach()
