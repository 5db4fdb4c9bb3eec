#pragma once
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/SceneObject.h"

namespace engine {
class Component;
}
namespace engine::ui {
class Image;
class Text;
class Button;
}  // namespace engine::ui

// Builders for the game's screens: one look (rounded, bold, soft colours) in one place.
namespace dolljar::uikit {

// The palette (linear-ish RGBA, 0–1).
inline constexpr glm::vec4 kPink{1.0f, 0.45f, 0.66f, 1.0f};
inline constexpr glm::vec4 kPurple{0.55f, 0.42f, 0.98f, 1.0f};
inline constexpr glm::vec4 kMint{0.2f, 0.8f, 0.58f, 1.0f};
inline constexpr glm::vec4 kYellow{1.0f, 0.82f, 0.36f, 1.0f};
inline constexpr glm::vec4 kCream{1.0f, 0.97f, 0.92f, 1.0f};
inline constexpr glm::vec4 kInk{0.29f, 0.22f, 0.36f, 1.0f};
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kDim{0.12f, 0.06f, 0.2f, 0.55f};

// A bare widget object placed at `anchor` of its parent (fractions, 0,0 top-left), `position` canvas
// units from it, of `size`.
engine::SceneObject& Widget(engine::SceneObject& parent, const std::string& name, glm::vec2 anchor,
                            glm::vec2 position, glm::vec2 size);
// A widget that covers its parent.
engine::SceneObject& FullScreen(engine::SceneObject& parent, const std::string& name);
// A rounded panel; it catches the pointer only when asked (a modal backdrop or a card does).
engine::ui::Image& Panel(engine::SceneObject& object, const glm::vec4& color, float cornerRadius,
                         bool catchesPointer = false);
// A label filling its object, white with a dark rim unless told otherwise.
engine::ui::Text& Label(engine::SceneObject& object, const std::string& text, float fontSize,
                        const glm::vec4& color = kWhite, bool outline = true);
// A rounded push button with a label; returns the button (its label is the child "Label").
engine::ui::Button& PushButton(engine::SceneObject& parent, const std::string& name, const std::string& text,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const glm::vec4& color,
                               float fontSize = 60.0f);

// A one-line card near the top, over every screen and under a full-screen ad, that takes no taps and
// goes by itself after `seconds` (real time), or with `owner`'s object, under which it is made.
void ShowNotice(engine::Component& owner, const std::string& name, const std::string& text, float seconds);

}  // namespace dolljar::uikit
