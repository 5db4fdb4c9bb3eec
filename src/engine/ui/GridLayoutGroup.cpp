/*
 * Works out a grid's columns and rows and puts each child into its cell. Arrange takes the grid
 * from GridSize, aligns the block of cells as a whole, then fills it row by row.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

glm::ivec2 GridLayoutGroup::GridSize(int childCount, float areaWidth) const {
    if (childCount <= 0) return {0, 0};
    const int count = std::max(1, constraintCount);
    int columns = 0;
    switch (constraint) {
        case GridConstraint::FixedColumnCount:
            columns = count;
            break;
        case GridConstraint::FixedRowCount:
            // Rounds up so no child is left over: 10 children in 3 rows need (10 + 2) / 3 = 4
            // columns.
            columns = (childCount + count - 1) / count;
            break;
        case GridConstraint::Flexible: {
            // Cells 200 wide with spacing 20 in an area of 640 give 660 / 220 = 3 columns; the
            // small addition keeps float rounding from turning an exact fit into 2.
            const float pitch = cellSize.x + spacing.x;
            // A cell's trailing spacing is not needed on the last column, hence + spacing.x.
            columns = pitch > 0.0f ? static_cast<int>(std::floor((areaWidth + spacing.x) / pitch + 1e-4f))
                                   : childCount;
            break;
        }
    }
    // At least one column, even in an area narrower than a cell, keeps the division below valid.
    columns = std::clamp(columns, 1, childCount);
    return {columns, (childCount + columns - 1) / columns};
}

void GridLayoutGroup::Arrange(const std::vector<RectTransform*>& children, glm::vec2 areaMin,
                              glm::vec2 areaSize) {
    const int n = static_cast<int>(children.size());
    const glm::ivec2 grid = GridSize(n, areaSize.x);
    if (n == 0) return;
    const glm::vec2 cells(grid);
    const glm::vec2 block = cells * cellSize + (cells - 1.0f) * spacing;
    const glm::vec2 origin = areaMin + AlignBlock(block, areaSize);
    for (int i = 0; i < n; ++i) {
        const glm::vec2 cell(static_cast<float>(i % grid.x), static_cast<float>(i / grid.x));
        PlaceChild(*children[static_cast<size_t>(i)], origin + cell * (cellSize + spacing), cellSize);
    }
}

}  // namespace engine::ui
