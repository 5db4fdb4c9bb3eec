#pragma once
// Shared geometry of the widget tree: how a widget's rect in its parent's layout space becomes window
// pixels. Each widget has a layout space whose origin is its own rect's top-left corner; a mapping takes
// points of that space to window pixels as offset + scale * point.
#include <glm/vec2.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace engine {
class UiSystem;
}

namespace engine::ui {

class Canvas;

struct Mapping {
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};

    glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
};

// Window pixels of a rect of `size` at the origin of the space `m` maps.
UiRect ScreenRectOf(const Mapping& m, glm::vec2 size);

// Size of a canvas in canvas units: the screen over the canvas scale, or a world-space canvas's own size.
glm::vec2 CanvasSize(const Canvas& canvas, const UiSystem& system);
// The root of a canvas: the mapping of its layout space and its size in canvas units. False when the
// canvas cannot be placed this frame (a world-space canvas behind the camera or without one).
bool CanvasRoot(const Canvas& canvas, const UiSystem& system, Mapping& mapping, glm::vec2& size);

// `child`'s rect in its parent's layout space (parent of `parentSize`) and the mapping of its own space.
// The draw scale (a held button's squeeze) is left out for hit testing.
UiRect ChildRect(const SceneObject& child, glm::vec2 parentSize);
Mapping ChildMapping(const SceneObject& child, const Mapping& parent, const UiRect& local,
                     bool withDrawScale);

// Size of `object`'s layout space (its rect's size, through its ancestors up to its canvas).
glm::vec2 LayoutSizeOf(const SceneObject& object);

// The outermost enabled canvas above `object` (itself included), or nullptr.
Canvas* TopCanvas(const SceneObject& object);

}  // namespace engine::ui
