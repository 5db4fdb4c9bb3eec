#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Lines the children up left to right, in child order.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;             // canvas units between neighbours
    bool controlChildWidth = false;   // children share the padded width equally (after spacing)
    bool controlChildHeight = false;  // children take the group's padded height

protected:
    void Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin, glm::vec2 areaSize) override;
};

}  // namespace engine::ui
