#include "engine/ui/LayoutGroup.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/WidgetTree.h"

namespace engine::ui {

void LayoutGroup::LayOutIfDirty() {
    if (!IsActiveAndEnabled()) return;
    const glm::vec2 size = LayoutSizeOf(sceneObject());
    bool changed = _dirty || size != _seenSize;
    size_t index = 0;
    for (const auto& child : sceneObject().Children()) {
        if (!child->ActiveSelf()) continue;
        const auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        if (!changed && (index >= _seen.size() || !(_seen[index] == Seen{rt, rt->sizeDelta}))) changed = true;
        ++index;
    }
    if (changed || index != _seen.size()) LayOutNow();
}

void LayoutGroup::LayOutNow() {
    std::vector<RectTransform*> children;
    for (const auto& child : sceneObject().Children())
        if (child->ActiveSelf())
            if (auto* rt = child->GetComponent<RectTransform>()) children.push_back(rt);
    const glm::vec2 size = LayoutSizeOf(sceneObject());
    const glm::vec2 areaMin(padding.left, padding.top);
    const glm::vec2 areaSize =
        glm::max(size - glm::vec2(padding.left + padding.right, padding.top + padding.bottom), glm::vec2(0.0f));
    Arrange(children, areaMin, areaSize);
    _seen.clear();
    for (const RectTransform* rt : children) _seen.push_back({rt, rt->sizeDelta});
    _seenSize = size;
    _dirty = false;
}

glm::vec2 LayoutGroup::AlignBlock(glm::vec2 content, glm::vec2 area) const {
    const int index = static_cast<int>(childAlignment);
    const glm::vec2 fraction(0.5f * static_cast<float>(index % 3), 0.5f * static_cast<float>(index / 3));
    return (area - content) * fraction;
}

void LayoutGroup::PlaceChild(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    child.anchorMin = child.anchorMax = glm::vec2(0.0f);
    child.sizeDelta = size;
    child.anchoredPosition = topLeft + child.pivot * size;
}

}  // namespace engine::ui
