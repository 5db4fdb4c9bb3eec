#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

enum class CanvasMode { ScreenSpace, WorldSpace };

// The root of a tree of widgets; a canvas inside another canvas is drawn as part of the outer one.
//
// Screen space: the canvas covers the window; its size in canvas units comes from the reference resolution
// so a layout made for 1080×1920 fits any phone. The scale blends the width and height ratios in log space
// (`matchWidthOrHeight` 0 follows the width, 1 the height, 0.5 halfway), so a wider or taller screen
// neither crops nor stretches more than the chosen blend.
//
// World space: the canvas's rect (its RectTransform's sizeDelta around its pivot, 100×100 without one) is
// placed at its object's world position and drawn facing the screen, `worldUnitsPerCanvasUnit` world units
// per canvas unit, shrinking with distance from the camera. Floating reward numbers live on these.
// World-space widgets never catch the pointer.
class Canvas : public engine::Component {
public:
    // Looked up by type on every widget several times a frame: by bit, not by cast (see TypeSlot.h).
    static constexpr bool kListedByScene = true;

    CanvasMode mode = CanvasMode::ScreenSpace;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};  // canvas units the layout was made for
    float matchWidthOrHeight = 0.5f;                  // 0 width … 1 height
    int sortOrder = 0;                                // higher draws above and is hit first
    float worldUnitsPerCanvasUnit = 0.01f;            // world space only; 0.005–0.05 for labels
    // A pop-up's canvas: while shown it takes every press on the screen, on its widgets or not, so
    // nothing under it (lower canvases, the play field) sees one.
    bool modal = false;

    // Window pixels per canvas unit for a screen of `screenPixels` (screen space).
    static float ScaleFor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight);
    float ScaleFactor() const;  // for the current screen (screen space) or this frame's projection (world)

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine::ui
