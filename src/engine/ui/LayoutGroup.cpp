/*
 * Places a group's active children and skips the work while nothing has changed. LayOutIfDirty
 * compares the group's size and children with the record left by the last LayOutNow, which hands
 * the padded area to the derived class's Arrange and then records anew. ArrangeLine, AlignBlock
 * and PlaceChild are the steps an Arrange is built from.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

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
        // Compared position by position, so reordering the children counts as a change too.
        if (!changed && (index >= _seen.size() || !(_seen[index] == Seen{rt, rt->sizeDelta}))) changed = true;
        ++index;
    }
    // The count catches children removed from the end, which the loop never gets to compare.
    if (changed || index != _seen.size()) LayOutNow();
}

void LayoutGroup::LayOutNow() {
    std::vector<RectTransform*> children;
    for (const auto& child : sceneObject().Children())
        if (child->ActiveSelf())
            if (auto* rt = child->GetComponent<RectTransform>()) children.push_back(rt);
    const glm::vec2 size = LayoutSizeOf(sceneObject());
    const glm::vec2 areaMin(padding.left, padding.top);
    // Padding larger than the group leaves an area of zero, never a negative one.
    const glm::vec2 areaSize = glm::max(
        size - glm::vec2(padding.left + padding.right, padding.top + padding.bottom), glm::vec2(0.0f));
    Arrange(children, areaMin, areaSize);
    _seen.clear();
    // Recorded after Arrange, which may resize the children; earlier sizes would differ on the
    // next check and cause another layout.
    for (const RectTransform* rt : children) _seen.push_back({rt, rt->sizeDelta});
    _seenSize = size;
    _dirty = false;
}

glm::vec2 LayoutGroup::AlignBlock(glm::vec2 content, glm::vec2 area) const {
    // Relies on the enum listing three rows of three: MiddleRight is 5, so 5 % 3 = 2 gives x 1.0
    // and 5 / 3 = 1 gives y 0.5.
    const int index = static_cast<int>(childAlignment);
    const glm::vec2 fraction(0.5f * static_cast<float>(index % 3), 0.5f * static_cast<float>(index / 3));
    return (area - content) * fraction;
}

void LayoutGroup::ArrangeLine(const std::vector<RectTransform*>& children, glm::vec2 areaMin,
                              glm::vec2 areaSize, int axis, float spacing, bool controlAlong,
                              bool controlAcross) const {
    if (children.empty()) return;
    const int across = 1 - axis;
    const float n = static_cast<float>(children.size());
    // Three children in 320 with spacing 10 get (320 - 20) / 3 = 100 each.
    const float shared = std::max(0.0f, (areaSize[axis] - spacing * (n - 1.0f)) / n);
    std::vector<glm::vec2> sizes;
    glm::vec2 block(0.0f);
    block[axis] = spacing * (n - 1.0f);
    for (const RectTransform* child : children) {
        // Measured before PlaceChild collapses the anchors, so a stretched child keeps the size it
        // had.
        glm::vec2 size = child->LocalRect().Size();
        if (controlAlong) size[axis] = shared;
        if (controlAcross) size[across] = areaSize[across];
        sizes.push_back(size);
        block[axis] += size[axis];
    }
    float along = areaMin[axis] + AlignBlock(block, areaSize)[axis];
    for (size_t i = 0; i < children.size(); ++i) {
        // Each child is aligned across the line by its own breadth, so children of different
        // heights in a row can each be centred.
        glm::vec2 breadth(0.0f);
        breadth[across] = sizes[i][across];
        glm::vec2 topLeft;
        topLeft[axis] = along;
        topLeft[across] = areaMin[across] + AlignBlock(breadth, areaSize)[across];
        PlaceChild(*children[i], topLeft, sizes[i]);
        along += sizes[i][axis] + spacing;
    }
}

void LayoutGroup::PlaceChild(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    child.anchorMin = child.anchorMax = glm::vec2(0.0f);
    child.sizeDelta = size;
    // The position is that of the pivot: a child 100 wide with pivot 0.5 and its left edge at 20
    // gets 70.
    child.anchoredPosition = topLeft + child.pivot * size;
}

}  // namespace engine::ui
