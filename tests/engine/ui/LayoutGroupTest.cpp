/*
 * Checks where the vertical, horizontal and grid layout groups put children of one content area,
 * comparing local rectangles with numbers worked out by hand. A test adds a group to the content
 * object, makes children under it, runs a layout pass and reads the result through each child's
 * RectTransform. Most of the tests call UpdateLayout directly; the last one ticks whole frames,
 * because its outcome depends on when a coroutine resumes. In the expected numbers y grows
 * downwards.
 */
#include <vector>

#include "UiFixture.h"
#include "engine/core/Sequence.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using engine::SceneObject;
using engine::ui::ChildAlignment;
using engine::ui::RectTransform;
using engine::ui::UiRect;

using uitest::ExpectRect;

// A 600×800 content area at the canvas's top-left, and children of the given sizes under it.
class LayoutGroups : public uitest::UiFixture {
protected:
    SceneObject& content = MakeWidget(MakeCanvas(), "content", {0, 0}, {0, 0}, {600, 800}, {0, 0});

    // The result keeps creation order, which is also the order the groups place children in, so
    // tests can index it. A second call starts again at "child0", so children are told apart by
    // these pointers, not by name.
    std::vector<RectTransform*> AddChildren(const std::vector<glm::vec2>& sizes) {
        std::vector<RectTransform*> children;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Each child starts somewhere odd, with an odd pivot, to show the group takes over.
            SceneObject& c = MakeWidget(content, "child" + std::to_string(i), {0.7f, 0.2f}, {33, -12},
                                        sizes[i], {0.25f, 0.75f});
            children.push_back(c.GetComponent<RectTransform>());
        }
        return children;
    }
};

TEST_F(LayoutGroups, VerticalStacksActiveChildrenWithPaddingSpacingAndAlignment) {
    auto& group = content.AddComponent<engine::ui::VerticalLayoutGroup>();
    group.padding = {10, 20, 30, 40};  // left, right, top, bottom
    group.spacing = 5;
    auto children = AddChildren({{100, 50}, {200, 60}, {300, 70}, {50, 50}});
    // An inactive child must take no room. If it counted, the block would be 190 + 5 + 50 = 245
    // tall and the centred case would start at y 272.5 instead of 300.
    children[3]->sceneObject().SetActive(false);

    // Centred, the block starts at y 30 + (730 - 190) / 2 = 300. Children align by their own
    // widths, so the 100-wide one starts at x 10 + (570 - 100) / 2 = 245.
    struct Case {
        ChildAlignment alignment;
        std::vector<UiRect> expected;  // in the content's space
    };
    // Padded area: x 10–580 (570 wide), y 30–760 (730 tall); the block is 50+5+60+5+70 = 190 tall.
    const Case cases[] = {
        {ChildAlignment::UpperLeft, {{{10, 30}, {110, 80}}, {{10, 85}, {210, 145}}, {{10, 150}, {310, 220}}}},
        {ChildAlignment::MiddleCenter,
         {{{245, 300}, {345, 350}}, {{195, 355}, {395, 415}}, {{145, 420}, {445, 490}}}},
        {ChildAlignment::LowerRight,
         {{{480, 570}, {580, 620}}, {{380, 625}, {580, 685}}, {{280, 690}, {580, 760}}}},
    };
    for (const Case& c : cases) {
        group.childAlignment = c.alignment;
        group.SetLayoutDirty();
        ui.UpdateLayout();
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectRect(children[i]->LocalRect(), c.expected[i], "child " + std::to_string(i));
    }
}

TEST_F(LayoutGroups, HorizontalCanShareTheWidthAndTakeTheHeight) {
    auto& group = content.AddComponent<engine::ui::HorizontalLayoutGroup>();
    group.padding = {20, 20, 10, 10};
    group.spacing = 20;
    group.controlChildWidth = true;
    group.controlChildHeight = true;
    // These unequal sizes must not show in the result, since the group controls both dimensions.
    auto children = AddChildren({{100, 50}, {200, 60}, {300, 70}});
    ui.UpdateLayout();
    // 560 wide minus two gaps of 20 → three children of 173.33, each 780 tall.
    const float w = 520.0f / 3.0f;
    for (size_t i = 0; i < 3; ++i) {
        const float x = 20 + static_cast<float>(i) * (w + 20);
        ExpectRect(children[i]->LocalRect(), {{x, 10}, {x + w, 790}}, "child " + std::to_string(i));
    }
}

TEST_F(LayoutGroups, GridFillsRowsOfCellsFromTheTopLeft) {
    auto& grid = content.AddComponent<engine::ui::GridLayoutGroup>();
    grid.cellSize = {180, 200};
    grid.spacing = {15, 25};
    auto children = AddChildren({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    ui.UpdateLayout();
    // 600 wide fits three 180 cells with 15 between them (570); the fourth child starts row two.
    EXPECT_EQ(grid.GridSize(5, 600), glm::ivec2(3, 2));
    // A cell starts at its column and row times cell size plus spacing: the third child at x 2 ×
    // (180 + 15) = 390, the fifth, in column 1 of row 1, at (195, 225).
    ExpectRect(children[0]->LocalRect(), {{0, 0}, {180, 200}}, "first");
    ExpectRect(children[2]->LocalRect(), {{390, 0}, {570, 200}}, "third");
    ExpectRect(children[4]->LocalRect(), {{195, 225}, {375, 425}}, "fifth");

    struct Case {
        engine::ui::GridConstraint constraint;
        int count;
        int children;
        float width;
        glm::ivec2 grid;
    };
    using engine::ui::GridConstraint;
    // A fixed count ignores the width: 4 columns hold 9 children in 3 rows even at 10 wide. The
    // free dimension rounds up, so 5 children in 2 rows need 3 columns.
    const Case cases[] = {
        {GridConstraint::Flexible, 0, 5, 569, {2, 3}},  // one unit short of the third column
        {GridConstraint::Flexible, 0, 2, 600, {2, 1}},  // never more columns than children
        {GridConstraint::Flexible, 0, 3, 10, {1, 3}},   // at least one column
        {GridConstraint::FixedColumnCount, 4, 9, 10, {4, 3}},
        {GridConstraint::FixedRowCount, 2, 5, 10, {3, 2}},
        {GridConstraint::FixedColumnCount, 0, 3, 600, {1, 3}},  // a count below 1 counts as 1
        {GridConstraint::Flexible, 0, 0, 600, {0, 0}},
    };
    for (const Case& c : cases) {
        grid.constraint = c.constraint;
        grid.constraintCount = c.count;
        EXPECT_EQ(grid.GridSize(c.children, c.width), c.grid) << c.children << " in " << c.width;
    }
}

TEST_F(LayoutGroups, ChildrenAddedOrResizedLaterAreLaidOutAgainButNotWhileTheGroupIsOff) {
    auto& group = content.AddComponent<engine::ui::VerticalLayoutGroup>();
    auto children = AddChildren({{100, 50}});
    ui.UpdateLayout();
    group.SetEnabled(false);
    auto more = AddChildren({{100, 70}});
    ui.UpdateLayout();
    // This is the child's own placement: x is 0.7 × 600 + 33 - 0.25 × 100 = 428, y is 0.2 × 800 -
    // 12 - 0.75 × 70 = 95.5.
    ExpectRect(more[0]->LocalRect(), {{428, 95.5f}, {528, 165.5f}}, "untouched while off");
    group.SetEnabled(true);
    ui.UpdateLayout();
    ExpectRect(more[0]->LocalRect(), {{0, 50}, {100, 120}}, "placed once on again");

    // Nothing marks the layout dirty here, so the group has to pick up the new size by itself.
    children[0]->sizeDelta = {100, 30};
    ui.UpdateLayout();
    ExpectRect(more[0]->LocalRect(), {{0, 30}, {100, 100}}, "follows a resized sibling");
}

// The pop-up pattern: switch the group off, wait for the end of the frame, switch it on.
struct RefreshLayout : engine::Component {
    engine::Handle<engine::ui::LayoutGroup> group;
    // The coroutine suspends with the group off, so a layout pass before the end of the frame
    // leaves the children alone.
    engine::Sequence Run() {
        group->SetEnabled(false);
        co_await engine::EndOfFrame{};
        group->SetEnabled(true);
    }
};

TEST_F(LayoutGroups, OffUntilEndOfFrameThenOnPlacesSlotsCreatedInTheOpeningFrame) {
    auto& group = content.AddComponent<engine::ui::GridLayoutGroup>();
    group.cellSize = {100, 100};
    auto& refresher = content.AddComponent<RefreshLayout>();
    refresher.group = &group;
    Frame();
    auto slots = AddChildren({{1, 1}, {1, 1}});
    refresher.StartSequence(refresher.Run());
    Frame();
    // A slot not yet placed by the grid has its left edge at 420 + 33 - 0.25 = 452.75, well away
    // from the 100 of the second cell.
    EXPECT_NE(slots[1]->LocalRect().min.x, 100.0f) << "still off during the opening frame";
    Frame();
    ExpectRect(slots[1]->LocalRect(), {{100, 0}, {200, 100}}, "laid out from the next frame");
}

}  // namespace
