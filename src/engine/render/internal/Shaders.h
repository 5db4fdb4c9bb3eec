#pragma once
#include <string>

namespace engine::render_internal {

// Draw modes of the one shader pair; the fragment shader branches on them.
enum ShaderMode : int { kModeLit = 0, kModeUnlit = 1, kModeGlass = 2, kModeBackdrop = 3, kModeParticle = 4 };

// The shader sources without their version line; the renderer prepends "#version 330 core" on desktop
// and "#version 300 es" on the web, so one set serves both.
const char* VertexShaderBody();
const char* FragmentShaderBody();
std::string WithVersion(const char* body, bool gles);

}  // namespace engine::render_internal
