#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class Canvas;

// Where a widget sits inside its parent's rectangle. Lives next to the object's Transform; the Transform's
// local scale (x, y) scales the widget and its children about the pivot (bounces), its position and
// rotation are not used by the interface.
//
// Canvas units, origin top-left, y down. Anchors are fractions of the parent's rectangle: (0, 0) is its
// top-left corner, (1, 1) its bottom-right. With both anchors at one point the widget has the size
// `sizeDelta` and its pivot sits `anchoredPosition` away from that point; with anchors apart, the widget
// stretches with the parent and `sizeDelta` is added to the anchored span (negative to inset).
class RectTransform : public engine::Component {
public:
    // Looked up by type on every widget several times a frame: by bit, not by cast (see TypeSlot.h).
    static constexpr bool kListedByScene = true;

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};          // fraction of the widget's own size
    glm::vec2 anchoredPosition{0.0f};     // canvas units, pivot from the anchor point
    glm::vec2 sizeDelta{100.0f, 100.0f};  // canvas units

    // One call for the usual fixed-size widget anchored at a point of its parent.
    RectTransform& Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
    // Stretch over the parent, inset by `inset` canvas units on every side.
    RectTransform& Stretch(float inset = 0.0f);

    // Rectangle in the parent's layout space (canvas units, before the scales of this and its ancestors).
    UiRect LocalRect() const;
    // The same for a parent rect of `parentSize` (canvas units).
    UiRect RectIn(glm::vec2 parentSize) const;
    // Rectangle in window pixels, through every ancestor's rect, scale and the canvas scale. For a widget
    // on a world-space canvas this is where it is drawn this frame.
    UiRect ScreenRect() const;
    // Extra uniform scale about the pivot used only when drawing (a held button's squeeze).
    float DrawScale() const { return _drawScale; }
    void SetDrawScale(float scale) { _drawScale = scale; }

    // The canvas this widget is drawn on (the outermost among its ancestors, itself included), or nullptr.
    Canvas* GetCanvas() const;

private:
    float _drawScale = 1.0f;
};

}  // namespace engine::ui
