#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Stacks the children top to bottom, in child order.
class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;             // canvas units between neighbours
    bool controlChildWidth = false;   // children take the group's padded width
    bool controlChildHeight = false;  // children share the padded height equally (after spacing)

protected:
    void Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin, glm::vec2 areaSize) override;
};

}  // namespace engine::ui
