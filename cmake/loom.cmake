# Shared build settings and the small functions every component's CMakeLists uses.

add_compile_options(-Wall -Wextra)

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

# loom_tests(<target> SOURCES ... DEPS ...)
# A GoogleTest executable registered with CTest.
function(loom_tests target)
  if(NOT PENLOOM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    LOOM_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    LOOM_SAMPLES="${PROJECT_SOURCE_DIR}/samples")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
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
