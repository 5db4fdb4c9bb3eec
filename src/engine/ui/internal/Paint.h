#pragma once
// Turning widgets into ImGui draw-list commands; shared by the retained widgets and the immediate button.
#include <imgui.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string_view>

#include "engine/ui/UiRect.h"

namespace engine::ui {

class Text;

ImU32 ToImColor(const glm::vec4& rgba);

struct LabelStyle {
    float pixelSize = 48.0f;  // line height in window pixels
    float alignX = 0.5f;      // 0 left, 0.5 centre, 1 right
    float alignY = 0.5f;      // 0 top, 0.5 middle, 1 bottom
    bool shrinkToFit = false;
    glm::vec4 color{1.0f};
    float outlinePixels = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowPixels{0.0f};
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
};

// Draws `text` (lines split at '\n', each aligned on its own) inside `rect`, window pixels.
void PaintLabel(ImDrawList& list, ImFont& font, const UiRect& rect, std::string_view text,
                const LabelStyle& style);

// The style of a Text widget drawn with `pixelsPerUnit` window pixels per canvas unit.
LabelStyle StyleOf(const Text& text, float pixelsPerUnit);

}  // namespace engine::ui
