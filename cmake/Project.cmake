# Helpers shared by every folder's CMakeLists.txt.

# The fuzzing build (clang only, see scripts/fuzz): everything carries libFuzzer's coverage
# instrumentation and the sanitizers; the fuzz targets link libFuzzer's main themselves.
option(VELMORA_FUZZ "Build the fuzz targets for libFuzzer (clang)" OFF)
if(VELMORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_library(NAME [SHARED] [DEPS lib...] [PRIVATE_DEPS lib...])
# A library built from every .cpp in the calling folder and its sub-folders; its headers are
# included as "<folder>/<sub-folder>/Header.h" from the project root.
function(velmora_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velmora_tests(PREFIX [DEPS lib...] [MAIN file.cpp] [EXTRA_SOURCES file.cpp...])
# One test executable and one CTest entry per *Test.cpp file in the calling folder and its
# sub-folders, named PREFIX[_sub-folder...]_Stem. MAIN and EXTRA_SOURCES are compiled once,
# into the library PREFIX_test_common that every executable of the call links; without MAIN
# the executables use GoogleTest's own main.
function(velmora_tests prefix)
  cmake_parse_arguments(ARG "" "MAIN" "DEPS;EXTRA_SOURCES" ${ARGN})
  set(common ${prefix}_test_common)
  if(ARG_MAIN OR ARG_EXTRA_SOURCES)
    add_library(${common} STATIC ${ARG_MAIN} ${ARG_EXTRA_SOURCES})
    target_link_libraries(${common} PUBLIC ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_include_directories(${common} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    velmora_test_code_options(${common})
  else()
    add_library(${common} INTERFACE)
    target_link_libraries(${common} INTERFACE ${ARG_DEPS} GTest::gtest GTest::gmock
      GTest::gtest_main)
    target_include_directories(${common} INTERFACE ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/tests)
  endif()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(test IN LISTS tests)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${test})
    string(REGEX REPLACE "\\.cpp$" "" relative ${relative})
    string(REPLACE "/" "_" relative ${relative})
    set(target ${prefix}_${relative})
    add_executable(${target} ${test})
    target_link_libraries(${target} PRIVATE ${common})
    velmora_test_code_options(${target})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BINARY_DIR=${PROJECT_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
      TIMEOUT 600)
  endforeach()
endfunction()

# The tests' own code is compiled for a short build: -O1 in the optimised build and -O0 in
# the sanitizer build. The code under test keeps the build's own flags in its libraries;
# GoogleTest's macros cost much compile time at higher levels, and more under the sanitizers.
function(velmora_test_code_options target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  elseif(VELMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# velmora_benchmark(NAME SOURCES... DEPS lib...)
function(velmora_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
