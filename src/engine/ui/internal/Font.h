#pragma once
#include <imgui.h>

namespace engine::ui {

// The font every label uses: ImGui's default (the app loads the game's bold font as it), or nullptr when
// no ImGui context or no built atlas exists (headless runs without a font).
ImFont* UiFont();

}  // namespace engine::ui
