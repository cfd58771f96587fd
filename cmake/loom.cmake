# Shared build settings and the small functions every component's CMakeLists uses.

add_compile_options(-Wall -Wextra)
# Debug info and __FILE__ name sources relative to the project root, as the cache key does.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(PENLOOM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PENLOOM_FUZZ)
  # Instrument everything for coverage; the fuzz targets themselves add the libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# loom_component(<target> SOURCES ... [DEPS ...])
# A static library with its public headers under include/.
function(loom_component target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# loom_tests(<target> SOURCES ... DEPS ... [LABEL <label>])
# A GoogleTest executable registered with CTest under its component's label (the folder's name
# unless given), so that `ctest -L <label>` runs one component.
# Test data paths are relative to the test's build folder, where CTest runs it: absolute paths
# would make every clone's compile lines differ and miss the cache.
function(loom_tests target)
  if(NOT PENLOOM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    get_filename_component(ARG_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  file(RELATIVE_PATH test_data ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  file(RELATIVE_PATH samples ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/samples)
  target_compile_definitions(${target} PRIVATE LOOM_TEST_DATA="${test_data}" LOOM_SAMPLES="${samples}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# loom_fuzzer(<name> SOURCE <file> DEPS ... [SEEDS <dir>])
# A libFuzzer target, built only in the fuzz configuration.
function(loom_fuzzer name)
  if(NOT PENLOOM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # scripts/run-fuzzers reads this list: one "binary seed-folder" line per target.
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${CMAKE_CURRENT_BINARY_DIR}/${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS}\n")
endfunction()
