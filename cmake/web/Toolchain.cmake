# The browser build: Debian's emscripten toolchain plus the sysroot of libraries that
# scripts/setup-web compiles from Debian source packages.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Where setup-web left the sysroot: a cache variable, else $DOLLJAR_WEB_SYSROOT, else the machine cache.
if(NOT DOLLJAR_WEB_SYSROOT)
  if(DEFINED ENV{DOLLJAR_WEB_SYSROOT} AND NOT "$ENV{DOLLJAR_WEB_SYSROOT}" STREQUAL "")
    set(_web_sysroot "$ENV{DOLLJAR_WEB_SYSROOT}")
  elseif(DEFINED ENV{DOLLJAR_WEB_CACHE} AND NOT "$ENV{DOLLJAR_WEB_CACHE}" STREQUAL "")
    set(_web_sysroot "$ENV{DOLLJAR_WEB_CACHE}/current/sysroot")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_web_sysroot "$ENV{XDG_CACHE_HOME}/dolljar-web/current/sysroot")
  else()
    set(_web_sysroot "$ENV{HOME}/.cache/dolljar-web/current/sysroot")
  endif()
  get_filename_component(_web_sysroot "${_web_sysroot}" REALPATH)
  set(DOLLJAR_WEB_SYSROOT "${_web_sysroot}" CACHE PATH "Browser libraries built by scripts/setup-web")
endif()
if(NOT EXISTS "${DOLLJAR_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in '${DOLLJAR_WEB_SYSROOT}': run scripts/setup-web first")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${DOLLJAR_WEB_SYSROOT}")
# Re-rooted under the sysroot, "/" finds <sysroot>/share/cmake/<package>.
list(APPEND CMAKE_PREFIX_PATH "/")

# emcc's optimiser runs node scripts that need Debian's node modules, whichever node is on PATH.
set(ENV{NODE_PATH} /usr/share/nodejs)
