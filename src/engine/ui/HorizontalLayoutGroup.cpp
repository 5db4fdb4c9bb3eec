/*
 * Lays children out in a row by giving ArrangeLine axis 0, so width runs along the line and height
 * across it.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

namespace engine::ui {

void HorizontalLayoutGroup::Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin,
                                    glm::vec2 areaSize) {
    ArrangeLine(children, areaMin, areaSize, 0, spacing, controlChildWidth, controlChildHeight);
}

}  // namespace engine::ui
