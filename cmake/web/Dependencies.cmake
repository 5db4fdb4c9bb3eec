# Third-party targets of the browser build, from the sysroot of scripts/setup-web, and the link
# settings of every page (the game's executable is the only program built for the browser).
set(_sys "${DOLLJAR_WEB_SYSROOT}")

add_library(dep_bullet INTERFACE)
target_include_directories(dep_bullet SYSTEM INTERFACE "${_sys}/include/bullet")
target_link_libraries(dep_bullet INTERFACE
  "${_sys}/lib/libBulletSoftBody.a" "${_sys}/lib/libBulletDynamics.a"
  "${_sys}/lib/libBulletCollision.a" "${_sys}/lib/libLinearMath.a")

# SDL2_mixer by its archive path: "-lSDL2_mixer" would be taken for emscripten's port.
add_library(dep_sdl INTERFACE)
target_include_directories(dep_sdl SYSTEM INTERFACE "${_sys}/include/SDL2" "${_sys}/include")
target_link_libraries(dep_sdl INTERFACE "${_sys}/lib/libSDL2_mixer.a" "${_sys}/lib/libSDL2.a")

add_library(dep_imgui INTERFACE)
target_include_directories(dep_imgui SYSTEM INTERFACE "${_sys}/include/imgui")
target_compile_definitions(dep_imgui INTERFACE IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(dep_imgui INTERFACE "${_sys}/lib/libimgui.a" dep_sdl)

add_library(dep_gl INTERFACE)
target_link_options(dep_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Images and glTF models: Debian ships these header-only and links compiled units; so does the sysroot.
add_library(dep_web_media INTERFACE)
target_include_directories(dep_web_media SYSTEM INTERFACE "${_sys}/include/stb" "${_sys}/include")
target_link_libraries(dep_web_media INTERFACE "${_sys}/lib/libtinygltf.a" "${_sys}/lib/libstb.a")

# Exceptions are caught natively in wasm; the page is single-threaded. libc++ 13 has coroutines only
# under std::experimental (engine/core/Coroutine.h maps them), which clang 14 flags as deprecated.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)

set(DOLLJAR_WEB_SHELL "${CMAKE_SOURCE_DIR}/web/shell.html" CACHE FILEPATH "HTML page around the canvas")
set(DOLLJAR_WEB_CONTENT "${CMAKE_SOURCE_DIR}/content" CACHE PATH "Folder preloaded as /content")
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1
  # Without this a missing library still links against a JS stand-in and fails only when called.
  -sAUTO_JS_LIBRARIES=0 -lGL -lEGL -lasync.js)

# The page settings go on the game's executable once every folder has declared its targets.
function(dolljar_web_page)
  if(TARGET engine_render)
    target_link_libraries(engine_render PUBLIC dep_web_media)
  endif()
  if(NOT TARGET dolljar)
    return()
  endif()
  set_target_properties(dolljar PROPERTIES SUFFIX ".html")
  file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(dolljar PRIVATE
    -sINITIAL_MEMORY=64MB -lidbfs.js -sEXIT_RUNTIME=1
    # Opening audio calls into these; left out, the call kills main. Read from a file: the "$" in the
    # names would not survive the build tool and shell.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=[\"ENV\",\"FS\",\"addRunDependency\",\"removeRunDependency\"]"
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${DOLLJAR_WEB_SHELL}"
    "SHELL:--preload-file ${DOLLJAR_WEB_CONTENT}@/content"
    "SHELL:--exclude-file *.md")
  # The interface font is a system file on the desktop; the page carries it at the same path.
  set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  if(EXISTS ${_font})
    target_link_options(dolljar PRIVATE "SHELL:--preload-file ${_font}@${_font}")
  endif()
  set_property(TARGET dolljar APPEND PROPERTY LINK_DEPENDS "${DOLLJAR_WEB_SHELL}")
  # The page's boot script sits beside it; configure_file refreshes the copy whenever it changes.
  configure_file(${CMAKE_SOURCE_DIR}/web/launch.js ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/launch.js COPYONLY)
  # Compressed copies beside the page for servers that send them (web/serve.mjs, docs/web.md).
  find_program(DOLLJAR_WEB_NODE NAMES node nodejs)
  if(DOLLJAR_WEB_NODE)
    set(_page dolljar.html dolljar.js dolljar.wasm dolljar.data launch.js)
    set(_compressed)
    foreach(_file ${_page})
      list(APPEND _compressed ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${_file}.br ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${_file}.gz)
    endforeach()
    add_custom_command(OUTPUT ${_compressed}
      COMMAND ${DOLLJAR_WEB_NODE} ${CMAKE_SOURCE_DIR}/web/precompress.mjs ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${_page}
      DEPENDS dolljar ${CMAKE_SOURCE_DIR}/web/precompress.mjs ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/launch.js
      COMMENT "Compressing the page for the server" VERBATIM)
    add_custom_target(dolljar_web_compressed ALL DEPENDS ${_compressed})
  endif()
  # Relink when content changes, so the preloaded package never goes stale.
  file(GLOB_RECURSE _content CONFIGURE_DEPENDS "${DOLLJAR_WEB_CONTENT}/*")
  set_property(TARGET dolljar APPEND PROPERTY LINK_DEPENDS ${_content})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL dolljar_web_page)
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/web/WebBench.cmake)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${CMAKE_SOURCE_DIR}/bench/web/WebBench.cmake)
endif()
