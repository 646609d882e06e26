# Helpers that declare the project's targets, so adding a subsystem, a
# benchmark or a fuzz harness is a few lines in its own folder.

set(ORVIX_ROOT "${PROJECT_SOURCE_DIR}")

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
      gtest_discover_tests(${lib}_tests
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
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
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
