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
  # Folders are added lowest layer first, so a target may link only targets that exist already: the
  # target graph stays acyclic and every link points down.
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${ARG_NAME} links ${dep}, which is not a target below it in the folder order")
    endif()
  endforeach()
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

# dolljar_add_folders(<scan> <folders...>): adds each folder (relative to the calling folder), in order.
# A folder under <scan> ("." for all) that has a CMakeLists.txt but is in no listed folder stops the
# configure step, so a new subsystem cannot be left out of the build, or its tests out of the run.
function(dolljar_add_folders scan)
  foreach(dir IN LISTS ARGN)
    add_subdirectory(${dir})
  endforeach()
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${scan}/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(dir ${list} DIRECTORY)
    string(REGEX REPLACE "^\\./" "" dir ${dir})
    set(listed FALSE)
    foreach(folder IN LISTS ARGN)
      if(dir STREQUAL folder OR dir MATCHES "^${folder}/")
        set(listed TRUE)
      endif()
    endforeach()
    if(NOT listed)
      message(FATAL_ERROR "${dir}/CMakeLists.txt is in no folder listed in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()
