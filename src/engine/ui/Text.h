#pragma once
#include <glm/vec2.hpp>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

// A text label drawn with the game's bold font. Does not catch the pointer unless asked to, so a label on
// a button lets the press through to the button's image.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 48.0f;  // canvas units (line height); 24–160 reads well on a phone
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
    bool shrinkToFit = false;  // scale the font down (never up) so the text fits the rect's width
    // A dark rim keeps white text readable over busy 3D scenes. Width in canvas units, 0 for none (0–8).
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f};  // canvas units, (0, 0) for none
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};

    // Size of the text at `fontSize`, in canvas units; (0, 0) when no font is loaded (headless).
    glm::vec2 PreferredSize() const;
};

}  // namespace engine::ui
