# Shared helpers for subsystem folders.

# Warnings for our own code only; third-party headers come in as SYSTEM includes.
function(dolljar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=return-type
    $<$<BOOL:${DOLLJAR_WERROR}>:-Werror>)
endfunction()

# dolljar_library(NAME <name> [DEPS <targets...>])
# A static library of every .cpp in the calling folder (recursively).
function(dolljar_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  dolljar_warnings(${ARG_NAME})
endfunction()

# dolljar_test(NAME <name> [DEPS <targets...>] [LABELS <labels...>])
# One GoogleTest executable of every .cpp in the calling folder; each test is registered with CTest.
function(dolljar_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} test_support GTest::gtest_main GTest::gmock)
  dolljar_warnings(${ARG_NAME})
  # Only plain unit tests carry `unit`; a list value must keep its semicolons through the discovery script.
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  else()
    set(labels unit)
  endif()
  string(REPLACE ";" "\\;" labels "${labels}")
  gtest_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS "${labels}" ENVIRONMENT "DOLLJAR_CONTENT=${CMAKE_SOURCE_DIR}/content"
    DISCOVERY_TIMEOUT 60)
endfunction()

# dolljar_bench(NAME <name> [DEPS <targets...>]): bin/bench_<name> from the calling folder's .cpp files.
function(dolljar_bench)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(bench_${ARG_NAME} ${sources})
  target_link_libraries(bench_${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  dolljar_warnings(bench_${ARG_NAME})
endfunction()
