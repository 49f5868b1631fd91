# Shared build rules of the Qorvel tree. The tree may be built alone or inside another project
# (add_subdirectory): paths are relative to this project, never to the top of the build.
include_guard(GLOBAL)
include(GNUInstallDirs)
set(QORVEL_SOURCE_ROOT "${PROJECT_SOURCE_DIR}")
set(QORVEL_BINARY_ROOT "${PROJECT_BINARY_DIR}")
# Where the installed headers go: every header under one prefix, as it is included in the tree
# ("skin/core/skin_manager.h" is <prefix>/include/qorvel/skin/core/skin_manager.h).
set(QORVEL_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/qorvel")

set(QORVEL_WARNINGS -Wall -Wextra -Wno-unused-parameter $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QORVEL_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wshadow=local>)
  if(QORVEL_UNITY)
    # A source file included into a unit counts as a header: a type of its anonymous namespace
    # used by another type (a test fixture and its tests) would be reported as if shared.
    list(APPEND QORVEL_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()
if(QORVEL_WERROR)
  list(APPEND QORVEL_WARNINGS -Werror)
endif()

# The programs' debug information is written compressed: a full build with tests and benchmarks
# holds about a hundred statically linked programs, and uncompressed they take several gigabytes of
# a machine's disk (the debugger and perf read compressed sections alike). The sanitizer builds keep
# line tables only and leave their sections as they are, for the sanitizers' own symbolizer.
#
# A change to one library relinks every program that links it (a skin/forms source: some 25 test
# programs, benchmarks and the program), and the programs are linked with lld where the compiler
# can use it: it links and compresses the debug information of one test program about three times
# faster than the system's default linker. The sanitizer, thread sanitizer and fuzz builds use it
# too: the sanitizer build links some forty programs, and lld linked its forms test program with
# 6 s of processor time against 16 s (18 s against 54 s waited, on a loaded machine), with the
# sanitizers' reports as well symbolized (file and line). QORVEL_LLD=OFF keeps the default linker.
option(QORVEL_LLD "Link the programs with lld when the compiler can use it" ON)
if(PROJECT_IS_TOP_LEVEL)
  include(CheckLinkerFlag)
  if(QORVEL_LLD)
    check_linker_flag(CXX "-fuse-ld=lld" QORVEL_LINKER_LLD)
    if(QORVEL_LINKER_LLD)
      add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fuse-ld=lld>)
      # A program's own linker flags are checked against the linker that links it.
      set(QORVEL_PROGRAM_LINKER -fuse-ld=lld)
    endif()
  endif()
endif()
if(PROJECT_IS_TOP_LEVEL AND NOT (QORVEL_SANITIZE OR QORVEL_TSAN OR QORVEL_FUZZ))
  check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" QORVEL_LINKER_COMPRESSES_DEBUG)
  if(QORVEL_LINKER_COMPRESSES_DEBUG)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,--compress-debug-sections=zlib>)
  endif()
endif()

if(QORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang also checks every call through a function pointer: the called function must have
    # exactly the pointer's type (an entry looked up by name and cast to a pointer whose result or
    # parameters differ is undefined behaviour).
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsanitize=function>)
  endif()
  # Test programs start once per test case. A position-independent program of this size spends
  # most of its start under the sanitizers relocating itself (0.45 s against 0.30 s without).
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(QORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(QORVEL_FUZZ)
  # Every library is instrumented for coverage; only the fuzz programs get the libFuzzer main.
  # Undefined behaviour aborts the input that shows it (a finding that recovered would let the
  # run pass). With QORVEL_SANITIZE (the asan preset, built by clang) the fuzz programs join the
  # sanitizer build, whose libraries and test programs then carry the coverage counters too: one
  # build of the libraries serves both.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# qorvel_library(<name> [DEPS <targets and libraries>...])
# A static library of every .cpp/.c file in the calling folder (not its subfolders).
function(qorvel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${QORVEL_SOURCE_ROOT}>"
                               "$<BUILD_INTERFACE:${QORVEL_BINARY_ROOT}/generated>"
                               "$<INSTALL_INTERFACE:${QORVEL_INSTALL_INCLUDEDIR}>")
    target_compile_options(${name} PRIVATE ${QORVEL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "$<BUILD_INTERFACE:${QORVEL_SOURCE_ROOT}>"
                               "$<BUILD_INTERFACE:${QORVEL_BINARY_ROOT}/generated>"
                               "$<INSTALL_INTERFACE:${QORVEL_INSTALL_INCLUDEDIR}>")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The headers every test program precompiles (QORVEL_PCH): the test framework and the standard
# library headers most test files include. They change only with the toolchain.
set(QORVEL_TEST_PCH
  <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string> <thread> <vector>)

# A build that runs only some cases (the thread sanitizer's) compiles only the test files whose
# names match this expression; a test program none of whose files match is not made.
set(QORVEL_TEST_SOURCES_MATCHING "" CACHE STRING "Compile only the test files whose paths match this expression")

# How ctest runs a test program's cases. 0: each case is a ctest test of its own, started in a
# process of its own (the names are the cases', as "ctest -R Suite.Case" expects). N > 0: the program
# is N ctest tests named <program>/<i>, each running every N-th case in one process (GoogleTest's
# sharding), which spares the start of a program per case: CI's builds use it. Every shard writes
# its cases' results to <build>/test-results/<program>-<i>.xml, where scripts/test.sh looks for
# skipped cases.
set(QORVEL_TEST_SHARDS 0 CACHE STRING "Processes per test program in ctest (0: one per test case)")
# The time one shard may take, in seconds (a shard runs a share of its program's cases).
set(QORVEL_TEST_SHARD_TIMEOUT 1500 CACHE STRING "Time limit of one test shard, in seconds")

# qorvel_test(<name> LABELS <labels...> LIBS <targets...> [PCH <headers...>] [TIMEOUT <seconds>]
#             [COST <seconds>])
# One GoogleTest program from every .cpp in the calling folder, registered with ctest as
# QORVEL_TEST_SHARDS says. PCH names the area's own widely included headers to precompile with the
# common ones; TIMEOUT is the time limit of one test case (when each case is a ctest test). COST is
# about how long one shard runs in the sanitizer build: ctest starts the costliest shards first, so
# that on a small machine a long shard does not start last and run alone at the end.
function(qorvel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "LABELS;LIBS;PCH" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(QORVEL_TEST_SOURCES_MATCHING)
    list(FILTER _sources INCLUDE REGEX "${QORVEL_TEST_SOURCES_MATCHING}")
  endif()
  if(NOT _sources)
    return()
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${_sources})
  if(QORVEL_UNITY)
    # The X11 headers define macros and types (None, Bool, Font, Status ...) that would change the
    # meaning of every file after them in a unit: a test that talks to the X server directly (it
    # includes them, or a fixture of ours that does, or is named as an on-screen test) is compiled
    # on its own.
    foreach(src IN LISTS _sources)
      file(STRINGS "${src}" _x11 LIMIT_COUNT 1
           REGEX "#include [<\"](X11/|.*x11_fixture\\.h|.*_on_screen\\.h|.*xdnd_source\\.h|.*presenter_internal\\.h)")
      if(_x11 OR src MATCHES "_xvfb_test\\.cpp$")
        set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  target_compile_options(${name} PRIVATE ${QORVEL_WARNINGS})
  if(QORVEL_SANITIZE)
    # The sanitizer build checks the libraries the tests call, which keep its optimisation; the test
    # programs' own code (fixtures, assertions) is compiled without optimisation and without the fuzz
    # programs' coverage counters: a third of the compile time, for tests that run about as fast.
    target_compile_options(${name} PRIVATE -O0 $<$<BOOL:${QORVEL_FUZZ}>:-fno-sanitize=fuzzer-no-link>)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qorvel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QORVEL_SOURCE_DIR="${QORVEL_SOURCE_ROOT}" QORVEL_BINARY_DIR="${QORVEL_BINARY_ROOT}")
  if(QORVEL_PCH)
    set(_pch ${QORVEL_TEST_PCH})
    foreach(header IN LISTS ARG_PCH)
      list(APPEND _pch "${QORVEL_SOURCE_ROOT}/${header}")
    endforeach()
    target_precompile_headers(${name} PRIVATE ${_pch})
  endif()
  if(QORVEL_TEST_SHARDS GREATER 0)
    math(EXPR _last "${QORVEL_TEST_SHARDS} - 1")
    foreach(index RANGE ${_last})
      add_test(NAME ${name}/${index} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
      set_tests_properties(${name}/${index} PROPERTIES
        TIMEOUT ${QORVEL_TEST_SHARD_TIMEOUT}
        COST ${ARG_COST}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${QORVEL_TEST_SHARDS};GTEST_SHARD_INDEX=${index};\
GTEST_OUTPUT=xml:${QORVEL_BINARY_ROOT}/test-results/${name}-${index}.xml")
    endforeach()
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  # Every test of the folder carries the area's labels (ctest -L platform, -L gdi ...).
  set_property(DIRECTORY APPEND PROPERTY LABELS ${ARG_LABELS})
endfunction()

# qorvel_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(qorvel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QORVEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QORVEL_BINARY_ROOT}/bench")
endfunction()

# qorvel_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
function(qorvel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QORVEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QORVEL_BINARY_ROOT}/fuzz")
  set_property(GLOBAL APPEND PROPERTY QORVEL_FUZZERS ${name})
endfunction()

# qorvel_media_libs(<var> TARGETS <imported targets>... ARCHIVES <library names>...)
# The image, font and compression libraries a library links. A program with the property
# QORVEL_STATIC_MEDIA set links them from the system's static archives instead (when all of
# ARCHIVES are there), so that the loader maps fewer shared libraries at each of its starts; every
# other target links the shared libraries. The choice follows the target being linked.
function(qorvel_media_libs out)
  cmake_parse_arguments(ARG "" "" "TARGETS;ARCHIVES" ${ARGN})
  set(static "$<BOOL:$<TARGET_PROPERTY:QORVEL_STATIC_MEDIA>>")
  set(paths "")
  foreach(name IN LISTS ARG_ARCHIVES)
    find_library(QORVEL_STATIC_${name} NAMES lib${name}.a)
    if(NOT QORVEL_STATIC_${name})
      set(${out} ${ARG_TARGETS} PARENT_SCOPE)
      return()
    endif()
    list(APPEND paths "$<${static}:${QORVEL_STATIC_${name}}>")
  endforeach()
  set(items "")
  foreach(target IN LISTS ARG_TARGETS)
    list(APPEND items "$<$<NOT:${static}>:${target}>")
  endforeach()
  set(${out} ${items} ${paths} PARENT_SCOPE)
endfunction()
