#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void HorizontalLayoutGroup::Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin, glm::vec2 areaSize) {
    if (children.empty()) return;
    const float n = static_cast<float>(children.size());
    const float sharedWidth = std::max(0.0f, (areaSize.x - spacing * (n - 1.0f)) / n);
    std::vector<glm::vec2> sizes;
    float total = spacing * (n - 1.0f);
    for (const RectTransform* child : children) {
        glm::vec2 size = child->LocalRect().Size();
        if (controlChildWidth) size.x = sharedWidth;
        if (controlChildHeight) size.y = areaSize.y;
        sizes.push_back(size);
        total += size.x;
    }
    float x = areaMin.x + AlignBlock({total, 0.0f}, areaSize).x;
    for (size_t i = 0; i < children.size(); ++i) {
        const float y = areaMin.y + AlignBlock({0.0f, sizes[i].y}, areaSize).y;
        PlaceChild(*children[i], {x, y}, sizes[i]);
        x += sizes[i].x + spacing;
    }
}

}  // namespace engine::ui
