#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void VerticalLayoutGroup::Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin, glm::vec2 areaSize) {
    if (children.empty()) return;
    const float n = static_cast<float>(children.size());
    const float sharedHeight = std::max(0.0f, (areaSize.y - spacing * (n - 1.0f)) / n);
    std::vector<glm::vec2> sizes;
    float total = spacing * (n - 1.0f);
    for (const RectTransform* child : children) {
        glm::vec2 size = child->LocalRect().Size();
        if (controlChildWidth) size.x = areaSize.x;
        if (controlChildHeight) size.y = sharedHeight;
        sizes.push_back(size);
        total += size.y;
    }
    float y = areaMin.y + AlignBlock({0.0f, total}, areaSize).y;
    for (size_t i = 0; i < children.size(); ++i) {
        const float x = areaMin.x + AlignBlock({sizes[i].x, 0.0f}, areaSize).x;
        PlaceChild(*children[i], {x, y}, sizes[i]);
        y += sizes[i].y + spacing;
    }
}

}  // namespace engine::ui
