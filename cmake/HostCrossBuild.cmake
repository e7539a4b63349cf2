# Cross-builds the Windows host program (host/) with mingw-w64 as part of the native build, into
# ${CMAKE_BINARY_DIR}/host, and registers its tests with CTest; they run under wine
# (cmake/run-under-wine.sh), with Xvfb for the tests that open windows.
#
# Skipped, with a status message, when mingw-w64 is missing; the tests are skipped without wine.
include_guard(GLOBAL)

find_program(QUILLORA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT QUILLORA_MINGW_CXX)
  message(STATUS "Windows host: x86_64-w64-mingw32-g++-posix not found, host/ is not built")
  return()
endif()

include(ExternalProject)

set(QUILLORA_HOST_JOBS 4 CACHE STRING "Parallel jobs of the host's cross build")
set(QUILLORA_HOST_BINARY_DIR ${CMAKE_BINARY_DIR}/host)
set(QUILLORA_HOST_BIN ${QUILLORA_HOST_BINARY_DIR}/bin)

# The test build's host is there for its tests, which check behaviour, not speed: -O1 compiles it
# in far less time than the release build's -O3.
set(host_optimisation "")
if(QUILLORA_TESTS)
  set(host_optimisation "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG")
endif()

ExternalProject_Add(host_cross_build
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../host
  BINARY_DIR ${QUILLORA_HOST_BINARY_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
    ${host_optimisation}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${QUILLORA_HOST_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS
    ${QUILLORA_HOST_BIN}/quillora.exe
    ${QUILLORA_HOST_BIN}/WinSparkle.dll
    ${QUILLORA_HOST_BIN}/app.dll)

# The packaging step refuses the stand-in updater library (host/packaging/package.cmake), and lays
# out a real one beside the program; the test's "real" library is a file without the stand-in's
# exports (the program itself, which only imports the library's own functions).
add_test(NAME host_package_refuses_the_standin_updater
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=${QUILLORA_HOST_BIN}/quillora.exe
                 -DUPDATER_LIBRARY=${QUILLORA_HOST_BIN}/WinSparkle.dll
                 -DOUTPUT=${QUILLORA_HOST_BINARY_DIR}/package-test
                 -P ${CMAKE_CURRENT_LIST_DIR}/../host/packaging/package.cmake)
# CMake folds a long message at a width that depends on the build folder's path, so any word break
# may be a line break.
set_tests_properties(host_package_refuses_the_standin_updater PROPERTIES
  LABELS host PASS_REGULAR_EXPRESSION "is[ \n]+the[ \n]+stand-in[ \n]+updater")
add_test(NAME host_package_ships_a_real_updater
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=${QUILLORA_HOST_BIN}/quillora.exe
                 -DUPDATER_LIBRARY=${QUILLORA_HOST_BIN}/quillora.exe
                 -DOUTPUT=${QUILLORA_HOST_BINARY_DIR}/package-test
                 -P ${CMAKE_CURRENT_LIST_DIR}/../host/packaging/package.cmake)
set_tests_properties(host_package_ships_a_real_updater PROPERTIES
  LABELS host PASS_REGULAR_EXPRESSION "package: laid out in")

find_program(QUILLORA_WINE wine)
if(NOT QUILLORA_WINE)
  message(STATUS "Windows host: wine not found, the host's tests are not registered")
  return()
endif()

# quillora_host_wine_test(<name> <program> [RUNNER <options>...] [PREFIX <folder name>])
# Tests of one prefix run one at a time; the window tests stop its wine server when they end.
function(quillora_host_wine_test name program)
  cmake_parse_arguments(ARG "" "PREFIX" "RUNNER" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX wineprefix)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-under-wine.sh ${ARG_RUNNER} ${QUILLORA_HOST_BIN}/${program})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "WINEPREFIX=${QUILLORA_HOST_BINARY_DIR}/${ARG_PREFIX}"
    RESOURCE_LOCK quillora_${ARG_PREFIX}
    LABELS host
    TIMEOUT 300)
endfunction()

quillora_host_wine_test(embedding_codec_tests_wine embedding_codec_tests.exe)
quillora_host_wine_test(host_logic_tests host_logic_tests.exe)
quillora_host_wine_test(host_window_tests host_window_tests.exe RUNNER --display)
quillora_host_wine_test(host_e2e_tests host_e2e_tests.exe RUNNER --display --timeout 150)
# Setting the DPI changes the prefix's registry: these runs have a prefix of their own.
quillora_host_wine_test(host_dpi_tests host_dpi_tests.exe
  RUNNER --display --log-pixels 96,120,144 PREFIX wineprefix-dpi)
