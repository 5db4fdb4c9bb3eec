#pragma once
#include <glm/vec2.hpp>

namespace engine::ui {

// An axis-aligned rectangle. In canvas units or screen pixels depending on who hands it out; both have
// their origin at the top-left corner with y pointing down, like the screen and the pointer.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    static UiRect FromPositionSize(glm::vec2 position, glm::vec2 size) { return {position, position + size}; }
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included on the top-left, excluded on the bottom-right, so two touching rects never both win.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    bool operator==(const UiRect&) const = default;
};

}  // namespace engine::ui
