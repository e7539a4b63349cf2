# Project-wide helpers: one static library per layer or feature, one test binary per area,
# and benchmark programs. Every static library made here is linked into the `app` library.

set_property(GLOBAL PROPERTY QUILLORA_LIBRARIES "")

# Precompiled Qt and standard headers, shared by every static library of src/.
set(QUILLORA_QT_LIBS Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json)
add_library(quillora_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(quillora_pch PUBLIC ${QUILLORA_QT_LIBS})
target_precompile_headers(quillora_pch PUBLIC
  <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
  <QtCore/QPointer> <QtCore/QDateTime> <QtCore/QUrl> <QtNetwork/QNetworkReply>
  <nlohmann/json.hpp> <QCoro/QCoroTask> <functional> <memory> <optional> <string> <vector> <chrono>)

set(QUILLORA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(QUILLORA_WERROR)
  list(APPEND QUILLORA_WARNINGS -Werror)
endif()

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

# quillora_add_library(name SOURCES ... [DEPS ...] [PCH])
function(quillora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${QUILLORA_QT_LIBS} ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM quillora_pch)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_LIBRARIES ${name})
endfunction()

# quillora_add_test(name SOURCES ... [DEPS ...])
function(quillora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quillora_test_support ${ARG_DEPS} GTest::gmock)
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILLORA_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots;QT_QUICK_BACKEND=software"
    TIMEOUT 300)
endfunction()

# quillora_add_bench(name SOURCES ... [DEPS ...])
function(quillora_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
endfunction()
