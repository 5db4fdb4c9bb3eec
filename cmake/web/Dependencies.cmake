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

# Exceptions are caught natively in wasm; the page is single-threaded.
add_compile_options(-fwasm-exceptions)

set(DOLLJAR_WEB_SHELL "${CMAKE_SOURCE_DIR}/web/shell.html" CACHE FILEPATH "HTML page around the canvas")
set(DOLLJAR_WEB_CONTENT "${CMAKE_SOURCE_DIR}/content" CACHE PATH "Folder preloaded as /content")
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1
  # Without this a missing library still links against a JS stand-in and fails only when called.
  -sAUTO_JS_LIBRARIES=0 -lGL -lEGL -lasync.js)

# The page settings go on the game's executable once every folder has declared its targets.
function(dolljar_web_page)
  if(NOT TARGET dolljar)
    return()
  endif()
  set_target_properties(dolljar PROPERTIES SUFFIX ".html")
  target_link_options(dolljar PRIVATE
    -sINITIAL_MEMORY=64MB -sSTACK_SIZE=1MB -lidbfs.js
    # Opening audio calls into these; left out, the call kills main.
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=[\"ENV\",\"FS\",\"addRunDependency\",\"removeRunDependency\"]"
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${DOLLJAR_WEB_SHELL}"
    "SHELL:--preload-file ${DOLLJAR_WEB_CONTENT}@/content"
    "SHELL:--exclude-file *.md")
  set_property(TARGET dolljar APPEND PROPERTY LINK_DEPENDS "${DOLLJAR_WEB_SHELL}")
  add_custom_command(TARGET dolljar POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/launch.js $<TARGET_FILE_DIR:dolljar>/launch.js)
  # Relink when content changes, so the preloaded package never goes stale.
  file(GLOB_RECURSE _content CONFIGURE_DEPENDS "${DOLLJAR_WEB_CONTENT}/*")
  set_property(TARGET dolljar APPEND PROPERTY LINK_DEPENDS ${_content})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL dolljar_web_page)
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/web/CMakeLists.txt)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_subdirectory
    ${CMAKE_SOURCE_DIR}/bench/web ${CMAKE_BINARY_DIR}/bench/web)
endif()
