# Project-wide helpers: one library per layer or feature, one test binary per area,
# test-support libraries, and benchmark programs. Every library made with quillora_add_library
# is linked into the `app` library: statically in the product, as a shared library of its own in
# the test build (QUILLORA_SHARED_LIBS), so that the test programs do not each copy it.

set_property(GLOBAL PROPERTY QUILLORA_LIBRARIES "")

# What every library of src/ builds on.
set(QUILLORA_QT_LIBS Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

set(QUILLORA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(QUILLORA_WERROR)
  list(APPEND QUILLORA_WARNINGS -Werror)
endif()

# Precompiled headers. Each is built once and reused by every target of its kind; a target may
# add definitions and include folders of its own, but must compile with the same flags.
set(QUILLORA_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
  <QtCore/QPointer> <QtCore/QDateTime> <QtCore/QUrl> <QtCore/QVariant>
  <nlohmann/json.hpp> <QCoro/QCoroTask>
  <functional> <memory> <optional> <string> <vector> <chrono>)
# A precompiled header records no file times, only sizes: one the compiler cache hands over from
# another checkout of the same sources (or that a fresh checkout's newer times would reject) stays
# valid, and a changed header still fails the check by its size or rebuilds the header.
set(QUILLORA_PCH_FLAGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QUILLORA_PCH_FLAGS "SHELL:-Xclang -fno-pch-timestamp")
endif()
# src/: the Qt, QCoro and JSON headers nearly every file includes.
add_library(quillora_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(quillora_pch PUBLIC ${QUILLORA_QT_LIBS})
target_compile_options(quillora_pch PRIVATE ${QUILLORA_WARNINGS} ${QUILLORA_LIBRARY_CODE_FLAGS}
                       ${QUILLORA_PCH_FLAGS})
target_precompile_headers(quillora_pch PUBLIC ${QUILLORA_PCH_HEADERS})
# tests/: the same, with GoogleTest and GoogleMock, and the JSON printer every test shares.
set(QUILLORA_TEST_PCH_HEADERS ${QUILLORA_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>
  ${PROJECT_SOURCE_DIR}/tests/support/json_printer.h)
if(QUILLORA_TESTS OR QUILLORA_BENCHMARKS)
  add_library(quillora_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_link_libraries(quillora_test_pch PUBLIC ${QUILLORA_QT_LIBS} GTest::gmock)
  target_compile_options(quillora_test_pch PRIVATE ${QUILLORA_WARNINGS} ${QUILLORA_TEST_CODE_FLAGS}
                         ${QUILLORA_PCH_FLAGS})
  target_precompile_headers(quillora_test_pch PUBLIC ${QUILLORA_TEST_PCH_HEADERS})
endif()

# quillora_pack_relocations(target): the program or shared library stores its relative
# relocations packed (DT_RELR) where the linker can: the loader then reads a few kilobytes of
# bitmaps at each start instead of a 24-byte entry per pointer (about a megabyte for `app`).
function(quillora_pack_relocations target)
  if(QUILLORA_HAVE_PACKED_RELOCS)
    target_link_options(${target} PRIVATE -fuse-ld=lld-16 "LINKER:-z,pack-relative-relocs")
  endif()
endfunction()

# Unity build: the sources of a library or test binary are compiled in batches of
# QUILLORA_UNITY_BATCH_SIZE files, one compiler run per batch, so the headers the files share are
# parsed and their templates instantiated once per batch instead of once per file. Files of one
# target therefore share one translation unit: helpers in anonymous namespaces need names of
# their own, and `using namespace` belongs inside the file's own scope or in test files only
# after every include. A file that cannot share (it must see a macro or header state of its own)
# is marked with SKIP_UNITY_BUILD_INCLUSION; a target passes NO_UNITY to build file by file.
# The meta-object code of a header with Q_OBJECT, Q_GADGET or Q_NAMESPACE goes into its batch
# too: the .cpp beside the header ends with `#include "moc_<header>.cpp"`, so AUTOMOC leaves it
# out of the target's mocs_compilation.cpp, a translation unit of its own that parses those
# headers, and all they include beyond the precompiled header, a second time (8 to 10 compiler
# seconds for most targets). New files follow it: scripts/include-mocs adds the line, and the
# moc_includes test checks it. A header without a .cpp of its own (an interface, QML types) gets
# one that holds only its include and that line: mocs_compilation.cpp compiles without the
# precompiled header (quillora_moc_units_without_pch), so a header left there is parsed whole.
# A test program compiles as one batch: its code is not optimised, so nearly all of a batch's
# time is the parsing and template work it shares with the program's other batches (three
# batches of one program took 35 processor seconds, the same files as one 21), and a test
# program is small enough that one batch stays a short step.
set(QUILLORA_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
set(QUILLORA_TEST_UNITY_BATCH_SIZE 64 CACHE STRING "Source files per unity batch of a test program")
function(quillora_unity_build target)
  if(QUILLORA_UNITY_BUILD)
    set(size ${QUILLORA_UNITY_BATCH_SIZE})
    if(ARGC GREATER 1)
      set(size ${ARGV1})
    endif()
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# Adds every sub-folder of DIR that has a CMakeLists.txt, in name order.
function(quillora_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# quillora_add_library(name SOURCES ... [DEPS ...] [NO_UNITY])
function(quillora_add_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  if(QUILLORA_SHARED_LIBS)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${QUILLORA_QT_LIBS} ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS} ${QUILLORA_LIBRARY_CODE_FLAGS})
  target_precompile_headers(${name} REUSE_FROM quillora_pch)
  if(NOT ARG_NO_UNITY)
    quillora_unity_build(${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLORA_LIBRARIES ${name})
endfunction()

# quillora_add_test_library(name SOURCES ... [DEPS ...] [NO_UNITY]): a library of tests/support.
# Its folder is an include folder of whoever links it (`#include "fake_server.h"`). Never part
# of `app`.
function(quillora_add_test_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${QUILLORA_QT_LIBS} ${ARG_DEPS})
  # Optimised as the product is: the fake server and the harnesses run under every test.
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS} ${QUILLORA_LIBRARY_CODE_FLAGS})
  target_precompile_headers(${name} REUSE_FROM quillora_pch)
  if(NOT ARG_NO_UNITY)
    quillora_unity_build(${name})
  endif()
  set_target_properties(${name} PROPERTIES QUILLORA_TEST_ONLY ON)
endfunction()

# quillora_add_test(name SOURCES ... [DEPS ...] [NO_UNITY] [PCH header... | PCH_FROM test]
# [COST seconds]): one test binary. DEPS names the product libraries it tests and the support it needs beyond
# quillora_test_support: quillora_testing (doubles), quillora_fake_server, quillora_render_harness.
# An area whose fixture header is heavy (one over the composition root is 15 to 20 processor
# seconds of parsing) precompiles it once instead of in every unity batch: PCH gives the test its
# own precompiled header, the shared one's headers and these; PCH_FROM reuses another test's
# (built with the same flags; the test may add definitions of its own, not change them). Every
# file of the test then sees those headers. COST is about how many seconds the test runs on two
# cores under the sanitizers: without timings of an earlier run (a clean clone, as CI has) CTest
# starts the tests in the order they were added, so one of the longest could start last and run
# alone at the end; it starts the costliest first instead, and the short ones fill in beside them.
function(quillora_add_test name)
  cmake_parse_arguments(ARG "NO_UNITY" "PCH_FROM;COST" "SOURCES;DEPS;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quillora_test_support ${ARG_DEPS} GTest::gmock)
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS} ${QUILLORA_TEST_CODE_FLAGS})
  if(ARG_PCH)
    target_compile_options(${name} PRIVATE ${QUILLORA_PCH_FLAGS})
    target_precompile_headers(${name} PRIVATE ${QUILLORA_TEST_PCH_HEADERS} ${ARG_PCH})
  elseif(ARG_PCH_FROM)
    target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
  else()
    target_precompile_headers(${name} REUSE_FROM quillora_test_pch)
  endif()
  if(NOT ARG_NO_UNITY)
    quillora_unity_build(${name} ${QUILLORA_TEST_UNITY_BATCH_SIZE})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILLORA_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots;QT_QUICK_BACKEND=software;${QUILLORA_TEST_ENVIRONMENT}"
    TIMEOUT 300)
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# quillora_link_objects(target lib...): links the compiled objects of these libraries of src/,
# and of every library of src/ they need, into `target` itself, with the outside libraries (Qt,
# SQLite, ...) they link, instead of their shared libraries (QUILLORA_SHARED_LIBS). For a program
# a test starts hundreds of times: each start of a program with shared libraries of its own maps
# and relocates every one of them (and the sanitizers' runtime registers each), which costs more
# than the program's run; linked in, the objects are already bound. Nothing is compiled again.
function(quillora_link_objects target)
  get_property(libraries GLOBAL PROPERTY QUILLORA_LIBRARIES)
  set(pending ${ARGN})
  set(own "")
  set(outside "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST own OR current IN_LIST outside)
      continue()
    endif()
    if(NOT current IN_LIST libraries)
      list(APPEND outside ${current})
      continue()
    endif()
    list(APPEND own ${current})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${current}>)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${outside})
endfunction()

# quillora_add_kill_child(name SOURCE file LIBRARY lib): a program that a crash test starts and
# kills many times, found by its built path. Each start loads and relocates every shared library
# the program names, so it links the objects of `lib` in (quillora_link_objects) and compiles in
# the one double it uses (the fake clock) instead of the doubles' library, whose links bring the
# GUI, D-Bus, keychain and socket libraries with theirs. Its main hands over to the fork server
# (tests/support/fork_server.h), so the test starts it once and forks every run from it.
function(quillora_add_kill_child name)
  cmake_parse_arguments(ARG "" "SOURCE;LIBRARY" "" ${ARGN})
  add_executable(${name} ${ARG_SOURCE}
    ${PROJECT_SOURCE_DIR}/tests/support/doubles/fake_clock.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/event_loop.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/fork_server.cpp)
  target_include_directories(${name} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tests/support/doubles)
  if(QUILLORA_SHARED_LIBS)
    quillora_link_objects(${name} ${ARG_LIBRARY})
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARY})
  endif()
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
endfunction()

# quillora_add_bench(name SOURCES ... [DEPS ...]); scripts/bench builds and runs them.
function(quillora_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(QUILLORA_TESTS)
    # The test build only compiles them: as test code, with the tests' header.
    target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS} ${QUILLORA_TEST_CODE_FLAGS})
    target_precompile_headers(${name} REUSE_FROM quillora_test_pch)
  else()
    target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
    target_precompile_headers(${name} REUSE_FROM quillora_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLORA_BENCHMARK_LIST ${name})
endfunction()

# Stops the configure step when `target` reaches a test-support library through its links:
# test doubles and the fake server never end up in the product.
function(quillora_check_no_test_code target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(test_only ${current} QUILLORA_TEST_ONLY)
    if(test_only)
      message(FATAL_ERROR "${target} links the test-support library ${current}")
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
endfunction()

# quillora_moc_units_without_pch(): AUTOMOC gives every target a mocs_compilation.cpp, a
# translation unit of its own for the moc output of the headers that no .cpp includes. Nearly
# every one is empty (each .cpp includes its header's moc output), yet with the target's
# precompiled header each loaded that header all the same: 0.27 processor seconds apiece, 0.16
# without it (the rest is the compiler's own start), some 20 seconds for the tree. One that
# AUTOMOC fills later still builds (moc output includes its header, which includes what it
# uses), only slower: its header wants a .cpp (scripts/include-mocs). Called once all targets
# exist; what AUTOMOC writes into the file at build time needs no new configure.
function(quillora_moc_units_without_pch)
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(NOT automoc)
        continue()
      endif()
      get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
      if(NOT autogen_dir)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(autogen_dir ${binary_dir}/${target}_autogen)
      endif()
      set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endwhile()
endfunction()
