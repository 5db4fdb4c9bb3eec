#pragma once
// The one place GL comes in. Desktop: Mesa's libGL exports the 3.3 entry points, so prototypes are
// enough (no loader). Web: WebGL2 through emscripten's ES 3.0 headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
