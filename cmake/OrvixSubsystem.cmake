# Helpers that declare the project's targets, so adding a subsystem, a
# benchmark or a fuzz harness is a few lines in its own folder.

set(ORVIX_ROOT "${PROJECT_SOURCE_DIR}")

# Test binaries that run threads of their own: their tests carry the CTest
# label "threads", and the ThreadSanitizer configuration builds and runs only
# them (target orvix_threaded_tests, ctest -L threads).
set(ORVIX_THREADED_TESTS
  orvix_threading_tests
  orvix_mono_serialization_tests
  orvix_memory_tests
  orvix_objects_tests
  orvix_files_tests
  orvix_archive_tests
  orvix_asyncread_tests
  orvix_assets_tests
  orvix_scene_manager_tests
  orvix_procedural_material_tests
  orvix_persistent_store_tests
  orvix_serialized_file_tests
  orvix_profiling_tests
  orvix_mono_profiling_tests
  orvix_core_tests
  orvix_logging_tests
  orvix_assetbundle_tests
  orvix_gfxdevice_tests
  orvix_gfxdevice_threaded_tests
  orvix_mono_scripts_tests
  orvix_runtime_bindings_tests
  orvix_platform_input_tests
  orvix_rendering_skinning_tests)

# One precompiled header of the test framework and the standard library,
# compiled once and shared by every test binary.
if(ORVIX_TESTS)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/orvix_test_pch.cpp" CONTENT "")
  add_library(orvix_test_pch OBJECT "${CMAKE_BINARY_DIR}/orvix_test_pch.cpp")
  target_link_libraries(orvix_test_pch PRIVATE GTest::gtest GTest::gmock)
  # A precompiled header is used only with the flags it was built with.
  if(ORVIX_TEST_OPTIMIZATION)
    target_compile_options(orvix_test_pch PRIVATE ${ORVIX_TEST_OPTIMIZATION})
  endif()
  target_precompile_headers(orvix_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <limits> <map> <memory> <mutex> <set> <string> <string_view> <thread>
    <unordered_map> <utility> <vector>)
endif()

# Subsystems whose library is not built in unity batches (ORVIX_UNITY_BUILD):
# their files share file-local names, or (serialization) give a file-local
# type to a member of a class of their header.
set(ORVIX_NO_UNITY_BUILD
  archive core enginelifecycle math_polygons memory objects profiling rendering serialization serialized_file)

# Tests left out of the whole-binary runs, as "binary:Suite.Name", each for a
# fault that is known and being fixed where it lives.
set(ORVIX_WHOLE_RUN_EXCLUDED)

# orvix_subsystem(NAME memory [DEPS orvix_core ...] [PRIVATE_DEPS ...]
#                 [TEST_DEPS ...] [SOURCES extra.cpp ...])
# Builds every .cpp of the calling folder into the static library orvix_<NAME>
# and every .cpp of the mirrored folder under Tests/ into orvix_<NAME>_tests.
function(orvix_subsystem)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS;TEST_DEPS;SOURCES;TEST_SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "orvix_subsystem needs NAME")
  endif()
  set(lib orvix_${ARG_NAME})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(APPEND sources ${ARG_SOURCES})
  if(sources)
    add_library(${lib} STATIC ${sources})
    if(ORVIX_UNITY_BUILD AND NOT ARG_NAME IN_LIST ORVIX_NO_UNITY_BUILD)
      set_target_properties(${lib} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    target_include_directories(${lib} PUBLIC "${ORVIX_ROOT}")
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE "${ORVIX_ROOT}")
    target_link_libraries(${lib} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVIX_SUBSYSTEM_LIBRARIES ${lib})

  if(ORVIX_TESTS)
    file(RELATIVE_PATH relative "${ORVIX_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB tests CONFIGURE_DEPENDS "${ORVIX_ROOT}/Tests/${relative}/*.cpp")
    list(APPEND tests ${ARG_TEST_SOURCES})
    if(tests)
      add_executable(${lib}_tests ${tests})
      orvix_link_whole(${lib}_tests ${lib})
      target_link_libraries(${lib}_tests PRIVATE ${ARG_TEST_DEPS}
        orvix_test_support GTest::gtest GTest::gmock GTest::gtest_main)
      orvix_add_gtest_binary(${lib}_tests)
    endif()
  endif()
endfunction()

# orvix_link_whole(target lib...): links the static libraries whole, so that
# static registration in them survives linking. The archives are named once
# inside --whole-archive and again as ordinary dependencies; the linker takes
# nothing twice, as every member is already in.
function(orvix_link_whole target)
  set(files "")
  foreach(lib IN LISTS ARGN)
    get_target_property(lib_type ${lib} TYPE)
    if(lib_type STREQUAL "STATIC_LIBRARY")
      list(APPEND files "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  endif()
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# orvix_test_binary(NAME name SOURCES ... DEPS ...): an extra test process, for
# tests that boot a process-wide runtime once and need a process of their own.
function(orvix_test_binary)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT ORVIX_TESTS)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} orvix_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  orvix_add_gtest_binary(${ARG_NAME})
endfunction()

# Registers a GoogleTest binary with CTest twice over: one process per test
# (death and fork tests need one, and a failure names its test), and, in the
# normal configuration, the whole binary in one process in shuffled order, so
# that a test leaning on the order or on a fresh process fails. tools/test
# chooses the seed (ORVIX_TEST_SEED) and prints it.
function(orvix_add_gtest_binary target)
  target_precompile_headers(${target} REUSE_FROM orvix_test_pch)
  # With the standard library read from a precompiled header, g++ 12 inlines
  # std::string copies differently and reports its known false -Warray-bounds
  # and -Wstringop-overflow on them in test code.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds -Wno-stringop-overflow>)
  # Test bodies are large and run once: most of a test build's time went into
  # optimising them.
  if(ORVIX_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${ORVIX_TEST_OPTIMIZATION})
  endif()
  # The header is C++; C sources of a test binary compile without it.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # One label at most: the discovery script passes the properties on as a
  # flat list, which would split a list of labels.
  set(labels "")
  if(target IN_LIST ORVIX_THREADED_TESTS)
    set(labels LABELS threads)
    if(NOT TARGET orvix_threaded_tests)
      add_custom_target(orvix_threaded_tests)
    endif()
    add_dependencies(orvix_threaded_tests ${target})
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${labels})
  if(ORVIX_SANITIZE OR ORVIX_TSAN)
    return()
  endif()
  set(excluded "")
  foreach(entry IN LISTS ORVIX_WHOLE_RUN_EXCLUDED)
    if(entry MATCHES "^${target}:(.+)$")
      string(APPEND excluded ":${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(filter "*")
  if(excluded)
    string(SUBSTRING "${excluded}" 1 -1 excluded)
    set(filter "*-${excluded}")
  endif()
  # A death test re-runs the binary for itself alone: threads that earlier
  # tests left running are not forked into it.
  add_test(NAME ${target}.WholeShuffled
    COMMAND sh -c [=[exec "$0" --gtest_shuffle --gtest_random_seed="${ORVIX_TEST_SEED:-0}" "$@"]=]
      "$<TARGET_FILE:${target}>" --gtest_death_test_style=threadsafe "--gtest_filter=${filter}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  # Alone: the same test must not run at once in its own process too, on the
  # same files.
  set_tests_properties(${target}.WholeShuffled PROPERTIES TIMEOUT 1200 LABELS whole RUN_SERIAL TRUE)
endfunction()

# orvix_benchmark(NAME name SOURCES ... DEPS ...): a Google Benchmark binary.
# Built with the normal build, never run by the tests; tools/bench runs them.
function(orvix_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT ORVIX_BENCHMARKS)
    return()
  endif()
  add_executable(bench_${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(bench_${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(bench_${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  set_property(GLOBAL APPEND PROPERTY ORVIX_BENCHMARK_TARGETS bench_${ARG_NAME})
endfunction()

# orvix_fuzzer(NAME name SOURCES ... DEPS ... [SEEDS folder])
# With ORVIX_FUZZ: a libFuzzer binary fuzz_<name>. Otherwise: the same harness
# linked with a replay driver and registered as a test that feeds it every seed,
# so harnesses keep compiling and their seeds keep passing under the sanitizers.
# Both forms link Fuzz/FuzzProcess.cpp, the set-up of the process before the
# first input.
function(orvix_fuzzer)
  cmake_parse_arguments(ARG "" "NAME;SEEDS" "SOURCES;DEPS" ${ARGN})
  set(target fuzz_${ARG_NAME})
  add_executable(${target} ${ARG_SOURCES} "${ORVIX_ROOT}/Fuzz/FuzzProcess.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orvix_memory orvix_logging)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  set(seeds "${CMAKE_CURRENT_SOURCE_DIR}/seeds")
  if(ARG_SEEDS)
    set(seeds "${ARG_SEEDS}")
  endif()
  set_target_properties(${target} PROPERTIES ORVIX_FUZZ_SEEDS "${seeds}")
  if(ORVIX_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # tools/fuzz starts the run from this folder.
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${target}.seeds" "${seeds}")
  else()
    target_sources(${target} PRIVATE "${ORVIX_ROOT}/Fuzz/FuzzReplayMain.cpp")
    if(ORVIX_TESTS)
      add_test(NAME Fuzz.${ARG_NAME}.Seeds COMMAND ${target} "${seeds}")
      set_tests_properties(Fuzz.${ARG_NAME}.Seeds PROPERTIES TIMEOUT 300)
    endif()
  endif()
endfunction()

# Adds every CMakeLists.txt found in the folders below FOLDER.
function(orvix_add_child_lists folder)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${ORVIX_ROOT}/${folder}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(child "${list_file}" DIRECTORY)
    file(RELATIVE_PATH binary_child "${ORVIX_ROOT}" "${child}")
    add_subdirectory("${child}" "${CMAKE_BINARY_DIR}/${binary_child}")
  endforeach()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/OrvixDataFolder.cmake")
