#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of one size, filled row by row from the top-left (the skin shop's slots).
class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize{200.0f, 200.0f};  // canvas units
    glm::vec2 spacing{0.0f};             // canvas units between cells (x between columns, y between rows)
    GridConstraint constraint = GridConstraint::Flexible;  // Flexible: as many columns as fit the width
    int constraintCount = 2;  // columns or rows for the fixed constraints, at least 1

    // Columns and rows for `childCount` children in a padded area `areaWidth` wide.
    glm::ivec2 GridSize(int childCount, float areaWidth) const;

protected:
    void Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin, glm::vec2 areaSize) override;
};

}  // namespace engine::ui
