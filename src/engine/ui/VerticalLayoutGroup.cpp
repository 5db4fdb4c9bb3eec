/*
 * Stacks the children vertically by way of ArrangeLine, which takes the height flag before the
 * width flag.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::ui {

void VerticalLayoutGroup::Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin,
                                  glm::vec2 areaSize) {
    ArrangeLine(children, areaMin, areaSize, 1, spacing, controlChildHeight, controlChildWidth);
}

}  // namespace engine::ui
