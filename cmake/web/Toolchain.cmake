# The browser build: Debian's emscripten toolchain plus the sysroot of libraries that
# scripts/setup-web compiles from Debian source packages.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Where setup-web left the sysroot: -DDOLLJAR_WEB_SYSROOT, else $DOLLJAR_WEB_SYSROOT, else the machine
# cache's "current" link, kept unresolved so a rebuilt sysroot is picked up without reconfiguring.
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
  set(DOLLJAR_WEB_SYSROOT "${_web_sysroot}")
endif()
if(NOT EXISTS "${DOLLJAR_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in '${DOLLJAR_WEB_SYSROOT}': run scripts/setup-web first")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${DOLLJAR_WEB_SYSROOT}")
# Re-rooted under the sysroot, "/" finds <sysroot>/share/cmake/<package>.
list(APPEND CMAKE_PREFIX_PATH "/")

# emcc's optimiser runs node scripts that need Debian's node modules, whichever node is on PATH: at
# configure time through the environment, at link time through a launcher.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

