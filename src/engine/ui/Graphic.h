#pragma once
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

// Anything drawn on a canvas. Drawn over its object's RectTransform rect (the parent's whole rect when the
// object has none).
class Graphic : public engine::Component {
public:
    // Looked up by type on every widget several times a frame: by bit, not by cast (see TypeSlot.h).
    static constexpr bool kListedByScene = true;

    glm::vec4 color{1.0f};      // rgba 0–1; multiplies a texture
    bool raycastTarget = true;  // catches the pointer (and so counts as "over the interface")

    // Tint multiplied on top of `color` while drawing; buttons use it for their pressed and disabled looks
    // so the colour set by the game (and its tweens) stays as set.
    glm::vec4 StateTint() const { return _stateTint; }
    void SetStateTint(const glm::vec4& tint) { _stateTint = tint; }
    glm::vec4 DrawnColor() const { return color * _stateTint; }

private:
    glm::vec4 _stateTint{1.0f};
};

}  // namespace engine::ui
