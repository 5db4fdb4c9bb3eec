/*
 * Turns anchors, pivot, position and size into rectangles. RectIn does the arithmetic for a given
 * parent size, LocalRect finds that size, and ScreenRect carries the result through each
 * ancestor's mapping up to window pixels.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/internal/WidgetTree.h"

namespace engine::ui {

RectTransform& RectTransform::Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
}

RectTransform& RectTransform::Stretch(float inset) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    anchoredPosition = glm::vec2(0.0f);
    // The anchors span the parent, so the size is what to add to it: inset 10 in a parent of 400
    // gives 380.
    sizeDelta = glm::vec2(-2.0f * inset);
    return *this;
}

UiRect RectTransform::RectIn(glm::vec2 parentSize) const {
    const glm::vec2 aMin = anchorMin * parentSize;
    const glm::vec2 aMax = anchorMax * parentSize;
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    // In a parent 400 wide, anchors and pivot at 0.5, position 10 and size 100 put the pivot at
    // 210 and the rect from 160 to 260.
    const glm::vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
    return UiRect::FromPositionSize(pivotAt - pivot * size, size);
}

UiRect RectTransform::LocalRect() const {
    const SceneObject& self = sceneObject();
    // The top canvas takes its size from CanvasSize, not from its own anchors.
    if (Canvas* canvas = TopCanvas(self); canvas && &canvas->sceneObject() == &self)
        return {glm::vec2(0.0f), CanvasSize(*canvas, UiSystem::Of(self.world()))};
    const SceneObject* parent = self.Parent();
    return RectIn(parent ? LayoutSizeOf(*parent) : glm::vec2(0.0f));
}

UiRect RectTransform::ScreenRect() const {
    const SceneObject& self = sceneObject();
    Canvas* canvas = TopCanvas(self);
    if (!canvas) return LocalRect();
    Mapping m;
    glm::vec2 size;
    // Without a mapping for the canvas the result is a default rect.
    if (!CanvasRoot(*canvas, UiSystem::Of(self.world()), m, size)) return {};
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &self; o && o != &canvas->sceneObject(); o = o->Parent()) chain.push_back(o);
    // The chain was gathered from this object upwards and is walked backwards, because each
    // mapping needs its parent's mapping and size first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const UiRect local = ChildRect(**it, size);
        m = ChildMapping(**it, m, local, false);
        size = local.Size();
    }
    return ScreenRectOf(m, size);
}

Canvas* RectTransform::GetCanvas() const { return TopCanvas(sceneObject()); }

}  // namespace engine::ui
