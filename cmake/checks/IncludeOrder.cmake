# Fails when an #include climbs the layer order, naming the file and line.
# Run: cmake -DROOT=<source dir> -P cmake/checks/IncludeOrder.cmake
#
# A file may include headers of its own folder and of folders ranked below it. Folders of the same rank
# (input, audio, physics) stand beside each other and may not include each other either.
# Ranks, lowest first; the game's own folders stand on the whole engine. Obstacles stand on the jar:
# the grenade suspends its limit zone.
set(layers
  "engine/core=0"
  "engine/input=1" "engine/audio=1" "engine/physics=1"
  "engine/ui=2"
  "engine/render=3"
  "engine/platform=4" "engine/anim=4"
  "services=10" "ragdoll=10"
  "playfield=11"
  "dolls=12"
  "throwing=13"
  "obstacles=14" "ui=14"
  "game=15"
  "tools=16"
  "app=17")

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
endif()

# Sets <out_folder> and <out_rank> for a path relative to src/ (or "app/..."); empty when unranked.
function(layer_of path out_folder out_rank)
  set(${out_folder} "" PARENT_SCOPE)
  set(${out_rank} "" PARENT_SCOPE)
  set(best_len 0)
  foreach(entry IN LISTS layers)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 rank)
    string(LENGTH "${folder}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${folder}/" AND len GREATER best_len)
      set(best_len ${len})
      set(${out_folder} "${folder}" PARENT_SCOPE)
      set(${out_rank} "${rank}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp")
list(SORT sources)

set(climbs 0)
foreach(source IN LISTS sources)
  # Position of the file in the layer table: src/ is dropped, app/ keeps its name.
  string(REGEX REPLACE "^src/" "" own_path "${source}")
  layer_of("${own_path}" own_folder own_rank)
  if(own_rank STREQUAL "")
    continue()
  endif()
  get_filename_component(own_dir "${ROOT}/${source}" DIRECTORY)
  file(STRINGS "${ROOT}/${source}" lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    # A header beside the file (or below it) belongs to the file's own folder.
    if(EXISTS "${own_dir}/${header}")
      continue()
    endif()
    layer_of("${header}" header_folder header_rank)
    if(header_rank STREQUAL "" OR header_folder STREQUAL own_folder)
      continue()
    endif()
    if(header_rank GREATER_EQUAL own_rank)
      message("${source}:${line_number}: includes \"${header}\": ${own_folder}/ may not include "
        "${header_folder}/ (layer order: a folder includes only folders below it)")
      math(EXPR climbs "${climbs} + 1")
    endif()
  endforeach()
endforeach()

if(climbs GREATER 0)
  message(FATAL_ERROR "${climbs} include(s) climb the layer order (table in cmake/checks/IncludeOrder.cmake)")
endif()
message(STATUS "include order: ${CMAKE_CURRENT_LIST_FILE}: no include climbs the layer order")
