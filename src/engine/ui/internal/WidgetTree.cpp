/*
 * Computes where widgets lie, from the canvas root down. CanvasRoot gives the mapping from canvas
 * units to window pixels, and ChildRect and ChildMapping carry it one level deeper for each child.
 * LayoutSizeOf goes the other way, climbing the parents to find one object's size without a full
 * walk.
 */
#include "engine/ui/internal/WidgetTree.h"

#include <glm/geometric.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {
constexpr glm::vec2 kWorldCanvasDefaultSize{100.0f, 100.0f};
}

// A negative scale puts the mapped far corner left of or above the offset, so the corners are
// sorted to keep min below max.
UiRect ScreenRectOf(const Mapping& m, glm::vec2 size) {
    const glm::vec2 a = m.offset;
    const glm::vec2 b = m.Apply(size);
    return {glm::min(a, b), glm::max(a, b)};
}

glm::vec2 CanvasSize(const Canvas& canvas, const UiSystem& system) {
    if (canvas.mode == CanvasMode::WorldSpace) {
        const auto* rt = canvas.GetComponent<RectTransform>();
        return rt ? rt->sizeDelta : kWorldCanvasDefaultSize;
    }
    const glm::vec2 screen = system.ScreenSize();
    // Dividing by the scale that CanvasRoot multiplies by makes the canvas cover the window
    // exactly: 1080 pixels at scale 2 are 540 units.
    return screen / Canvas::ScaleFor(screen, canvas.referenceResolution, canvas.matchWidthOrHeight);
}

bool CanvasRoot(const Canvas& canvas, const UiSystem& system, Mapping& mapping, glm::vec2& size) {
    size = CanvasSize(canvas, system);
    if (canvas.mode == CanvasMode::ScreenSpace) {
        const float scale =
            Canvas::ScaleFor(system.ScreenSize(), canvas.referenceResolution, canvas.matchWidthOrHeight);
        mapping = {glm::vec2(0.0f), glm::vec2(scale)};
        return true;
    }
    // Facing the screen: the canvas's origin is projected, and one canvas unit along the object's right
    // axis gives the pixels per unit at that distance.
    const Transform& t = canvas.transform();
    const glm::vec3 origin = t.Position();
    const float step = canvas.worldUnitsPerCanvasUnit * t.LossyScale().x;
    glm::vec2 at, right;
    if (!system.WorldToScreen(origin, at) || !system.WorldToScreen(origin + t.Right() * step, right))
        return false;
    const float pixels = glm::length(right - at);
    // Written as a negation so that a NaN length is rejected along with zero.
    if (!(pixels > 0.0f)) return false;
    const auto* rt = canvas.GetComponent<RectTransform>();
    const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
    // Shifts the top-left corner so the pivot lands on the projected origin. At 2 pixels per unit,
    // a 100 unit wide canvas with pivot 0.5 starts 100 pixels left of it.
    mapping = {at - pixels * pivot * size, glm::vec2(pixels)};
    return true;
}

UiRect ChildRect(const SceneObject& child, glm::vec2 parentSize) {
    const auto* rt = child.GetComponent<RectTransform>();
    // An object without a RectTransform passes its parent's whole area on to its children.
    return rt ? rt->RectIn(parentSize) : UiRect{glm::vec2(0.0f), parentSize};
}

Mapping ChildMapping(const SceneObject& child, const Mapping& parent, const UiRect& local,
                     bool withDrawScale) {
    const auto* rt = child.GetComponent<RectTransform>();
    const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
    glm::vec2 s(child.transform().LocalScale());
    if (withDrawScale && rt) s *= rt->DrawScale();
    // Scale about the pivot: a point p of the child's space lands at q + s * (min + p - q) in the parent.
    const glm::vec2 q = local.min + pivot * local.Size();
    // With min 10, size 100, pivot 0.5 and scale 2, q is 60 and the corner moves to 60 + 2 * (10 -
    // 60) = -40; the 200 wide result is still centred on 60.
    return {parent.Apply(q + s * (local.min - q)), parent.scale * s};
}

glm::vec2 LayoutSizeOf(const SceneObject& object) {
    if (Canvas* canvas = TopCanvas(object); canvas && &canvas->sceneObject() == &object)
        return CanvasSize(*canvas, UiSystem::Of(object.world()));
    const SceneObject* parent = object.Parent();
    if (!parent) {
        const auto* rt = object.GetComponent<RectTransform>();
        return rt ? rt->sizeDelta : glm::vec2(0.0f);
    }
    return ChildRect(object, LayoutSizeOf(*parent)).Size();
}

// The climb doesn't stop at the first match, so the outermost enabled canvas wins.
Canvas* TopCanvas(const SceneObject& object) {
    Canvas* top = nullptr;
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) top = c;
    return top;
}

}  // namespace engine::ui
