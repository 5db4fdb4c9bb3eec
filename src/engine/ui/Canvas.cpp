/*
 * Works out how many window pixels one canvas unit covers, and keeps the canvas registered with
 * the interface system while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiSystem.h"
#include "engine/ui/internal/WidgetTree.h"

namespace engine::ui {

float Canvas::ScaleFor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight) {
    if (screenPixels.x <= 0.0f || screenPixels.y <= 0.0f || referenceResolution.x <= 0.0f ||
        referenceResolution.y <= 0.0f)
        return 1.0f;
    // Blending the logarithms keeps the scale symmetric: twice as wide and half as tall at 0.5 gives 1.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 1080×1920 reference, a 2160×1920 screen gives logarithms 1 and 0; at match 0.5 the
    // scale is 2^0.5, about 1.41.
    const float logWidth = std::log2(screenPixels.x / referenceResolution.x);
    const float logHeight = std::log2(screenPixels.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::ScaleFactor() const {
    UiSystem& system = UiSystem::Of(world());
    if (mode == CanvasMode::ScreenSpace)
        return ScaleFor(system.ScreenSize(), referenceResolution, matchWidthOrHeight);
    Mapping m;
    glm::vec2 size;
    // The scale is 0 when CanvasRoot reports no mapping for this canvas.
    return CanvasRoot(*this, system, m, size) ? m.scale.x : 0.0f;
}

void Canvas::OnEnabled() { UiSystem::Of(world()).AddCanvas(*this); }

void Canvas::OnDisabled() {
    // The lookup can come back null, in which case there is no list to leave.
    if (auto* system = world().GetSubsystem<UiSystem>()) system->RemoveCanvas(*this);
}

}  // namespace engine::ui
