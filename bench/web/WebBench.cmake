# The physics pile in WebAssembly, run by node, next to the native one (bench/web/compare.mjs).
# Included by cmake/web once every folder's targets exist.
if(EMSCRIPTEN AND TARGET engine_physics AND EXISTS ${CMAKE_SOURCE_DIR}/bench/physics/PileBench.cpp)
  # The same benchmark source as the desktop's bench_physics, on a single-run stand-in for the library.
  add_executable(bench_web_physics ${CMAKE_SOURCE_DIR}/bench/physics/PileBench.cpp)
  target_include_directories(bench_web_physics PRIVATE ${CMAKE_SOURCE_DIR}/bench/web/shim)
  target_link_libraries(bench_web_physics PRIVATE dolls engine_physics dep_bullet)
  set_target_properties(bench_web_physics PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_options(bench_web_physics PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1)
  dolljar_warnings(bench_web_physics)
endif()
