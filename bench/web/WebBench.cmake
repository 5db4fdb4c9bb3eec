# The physics pile in WebAssembly, run in headless Chromium (bench/web/physics.mjs) next to the native
# one (bench/web/compare.mjs). Included by cmake/web once every folder's targets exist.
if(EMSCRIPTEN AND TARGET engine_physics AND EXISTS ${CMAKE_SOURCE_DIR}/bench/physics/PileBench.cpp)
  # The same benchmark source as the desktop's bench_physics, on a single-run stand-in for the library,
  # linked as a page of its own.
  add_executable(bench_web_physics ${CMAKE_SOURCE_DIR}/bench/physics/PileBench.cpp)
  target_include_directories(bench_web_physics PRIVATE ${CMAKE_SOURCE_DIR}/bench/web/shim)
  target_link_libraries(bench_web_physics PRIVATE dolls engine_physics dep_bullet)
  set(_shell ${CMAKE_SOURCE_DIR}/bench/web/physics_shell.html)
  set_target_properties(bench_web_physics PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_property(TARGET bench_web_physics APPEND PROPERTY LINK_DEPENDS ${_shell})
  target_link_options(bench_web_physics PRIVATE -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sMINIFY_HTML=0
    "SHELL:--shell-file ${_shell}")
  dolljar_warnings(bench_web_physics)
endif()
