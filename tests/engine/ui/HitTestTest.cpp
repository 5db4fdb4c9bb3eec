#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using engine::SceneObject;
using engine::ui::Canvas;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::UiRect;

TEST(CanvasScale, BlendsWidthAndHeightRatiosInLogSpace) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, 0.0f, 0.5f},
        {{540, 960}, 1.0f, 0.5f},
        {{1080, 1920}, 0.3f, 1.0f},
        {{1080, 1080}, 0.0f, 1.0f},
        {{1080, 1080}, 1.0f, 0.5625f},
        {{1080, 1080}, 0.5f, 0.75f},       // sqrt(1 × 0.5625)
        {{2160, 960}, 0.5f, 1.0f},         // twice as wide, half as tall: the blend cancels out
        {{720, 1280}, 7.0f, 2.0f / 3.0f},  // match outside 0–1 is clamped
        {{0, 0}, 0.5f, 1.0f},              // a window not yet sized does not divide by zero
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1080, 1920}, c.match), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

class HitTest : public uitest::UiFixture {
protected:
    // Reference layout (canvas units, 1080×1920):
    //   "corner"  200×100 button face anchored top-right, 40 in from both edges
    //   "panel"   stretched over the bottom half, inset 100 on the sides
    //   "inner"   80×80 at the panel's centre, scaled ×2 by its transform about its centre
    //   "label"   a text over the corner (not a pointer target)
    //   "hidden"  a full-screen image on an inactive object
    HitTest() {
        SceneObject& canvas = MakeCanvas();
        SceneObject& corner = MakeWidget(canvas, "corner", {1, 0}, {-40, 40}, {200, 100}, {1, 0});
        corner.AddComponent<Image>();
        SceneObject& panel = world.CreateObject("panel", &canvas.transform());
        auto& panelRect = panel.AddComponent<RectTransform>();
        panelRect.anchorMin = {0.0f, 0.5f};
        panelRect.anchorMax = {1.0f, 1.0f};
        panelRect.sizeDelta = {-200.0f, 0.0f};
        panel.AddComponent<Image>();
        SceneObject& inner = MakeWidget(panel, "inner", {0.5f, 0.5f}, {0, 0}, {80, 80});
        inner.transform().SetLocalScale({2, 2, 1});
        inner.AddComponent<Image>();
        SceneObject& label = MakeWidget(corner, "label", {0.5f, 0.5f}, {0, 0}, {400, 400});
        label.AddComponent<engine::ui::Text>().text = "Tap";
        SceneObject& hidden = world.CreateObject("hidden", &canvas.transform());
        hidden.AddComponent<RectTransform>().Stretch();
        hidden.AddComponent<Image>();
        hidden.SetActive(false);
    }

    std::string HitName(glm::vec2 p) {
        engine::ui::Graphic* g = ui.Raycast(p);
        return g ? g->sceneObject().Name() : "";
    }
};

TEST_F(HitTest, PointsLandOnTheWidgetTheAnchorsAndScalesPutThere) {
    struct Case {
        glm::vec2 screen;  // 540×960 window pixels
        const char* expected;
    };
    // corner: canvas x 840–1040, y 40–140 → pixels 420–520, 20–70.
    // panel: canvas x 100–980, y 960–1920 → pixels 50–490, 480–960.
    // inner: 80 wide at the panel centre (540, 1440), doubled → canvas 460–620, 1360–1520 → px 230–310,
    // 680–760.
    const Case cases[] = {
        {{420, 20}, "corner"},  // top-left corner is inside
        {{519.9f, 69.9f}, "corner"},
        {{520, 45}, ""},  // right edge belongs to the outside
        {{470, 70}, ""},  // bottom edge too
        {{419, 45}, ""},  // the label is wider but lets the pointer through
        {{50, 480}, "panel"},
        {{49, 700}, ""},
        {{490, 700}, ""},
        {{270, 479}, ""},       // just above the panel: the stretched top edge sits at mid-screen
        {{232, 682}, "inner"},  // only inside because of the ×2 scale (unscaled it starts at 250)
        {{309, 759}, "inner"},
        {{311, 720}, "panel"},
        {{10, 10}, ""},  // the inactive full-screen image catches nothing
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.screen), c.expected) << c.screen.x << ", " << c.screen.y;
}

TEST_F(HitTest, AnchorsFollowTheScreenShapeWhileSizesFollowTheCanvasScale) {
    // A square window at match 0.5: scale 0.75, so the canvas is 1440×1440 units.
    input.SetScreenSize({1080, 1080});
    struct Case {
        glm::vec2 screen;
        const char* expected;
    };
    // corner: canvas x 1200–1400, y 40–140 → pixels 900–1050, 30–105.
    // panel: canvas x 100–1340, y 720–1440 → pixels 75–1005, 540–1080.
    const Case cases[] = {
        {{900, 30}, "corner"}, {{1049, 104}, "corner"}, {{899, 60}, ""},  {{1050, 60}, ""},
        {{75, 540}, "panel"},  {{74, 700}, ""},         {{540, 539}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.screen), c.expected) << c.screen.x << ", " << c.screen.y;

    auto* corner = world.FindObject("corner")->GetComponent<RectTransform>();
    uitest::ExpectRect(corner->ScreenRect(), {{900, 30}, {1050, 105}});
}

TEST_F(HitTest, PartlyFilledImagesCatchOnlyTheirFilledPart) {
    auto* panel = world.FindObject("panel")->GetComponent<Image>();
    panel->fillAmount = 0.25f;  // pixels 50–160 of 50–490
    panel->fillDirection = engine::ui::FillDirection::LeftToRight;
    EXPECT_EQ(HitName({100, 900}), "panel");
    EXPECT_EQ(HitName({200, 900}), "");
    panel->fillDirection = engine::ui::FillDirection::BottomToTop;  // pixels 840–960 of 480–960
    EXPECT_EQ(HitName({200, 900}), "panel");
    EXPECT_EQ(HitName({200, 800}), "");
}

TEST(ImageFill, ShowsTheFilledShareFromTheChosenSide) {
    struct Case {
        engine::ui::FillDirection direction;
        float amount;
        UiRect expected;
    };
    using engine::ui::FillDirection;
    const UiRect full{{10, 20}, {110, 220}};
    const Case cases[] = {
        {FillDirection::LeftToRight, 0.3f, {{10, 20}, {40, 220}}},
        {FillDirection::RightToLeft, 0.3f, {{80, 20}, {110, 220}}},
        {FillDirection::TopToBottom, 0.5f, {{10, 20}, {110, 120}}},
        {FillDirection::BottomToTop, 0.25f, {{10, 170}, {110, 220}}},
        {FillDirection::LeftToRight, 1.7f, full},                    // clamped to full
        {FillDirection::LeftToRight, -1.0f, {{10, 20}, {10, 220}}},  // and to empty
    };
    for (const Case& c : cases) {
        Image image;
        image.fillDirection = c.direction;
        image.fillAmount = c.amount;
        uitest::ExpectRect(image.FilledRect(full), c.expected, "fill " + std::to_string(c.amount));
    }
}

class PointerOverUi : public uitest::UiFixture {};

TEST_F(PointerOverUi, CountsOnlyActivePointerTargetsOnScreenCanvases) {
    SceneObject& canvas = MakeCanvas();
    MakeWidget(canvas, "button", {0, 0}, {0, 0}, {200, 200}, {0, 0}).AddComponent<Image>();
    MakeWidget(canvas, "label", {0, 0}, {400, 0}, {200, 200}, {0, 0}).AddComponent<engine::ui::Text>().text =
        "1";
    SceneObject& world3d = world.CreateObject("floating");
    world3d.AddComponent<Canvas>().mode = engine::ui::CanvasMode::WorldSpace;
    world3d.AddComponent<Image>();
    auto& events = engine::ui::EventSystem::Of(world);

    struct Case {
        glm::vec2 pointer;
        bool over;
    };
    const Case cases[] = {{{50, 50}, true}, {{250, 50}, false}, {{150, 50}, false}};
    for (const Case& c : cases) {
        input.QueuePointerMove(c.pointer);
        Frame();
        EXPECT_EQ(events.IsPointerOverUI(), c.over) << c.pointer.x;
        EXPECT_EQ(events.IsPointerOverUI(c.pointer), c.over) << c.pointer.x;
    }

    input.QueuePointerMove({50, 50});
    Frame();
    ASSERT_TRUE(events.IsPointerOverUI());
    EXPECT_EQ(events.Hovered(), world.FindObject("button"));
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    Frame();
    EXPECT_FALSE(events.IsPointerOverUI());
    canvas.GetComponent<Canvas>()->SetEnabled(true);
    world.FindObject("button")->SetActive(false);
    Frame();
    EXPECT_FALSE(events.IsPointerOverUI());
}

TEST_F(PointerOverUi, HigherSortOrderCanvasIsHitFirst) {
    SceneObject& low = MakeCanvas("low", 5);
    SceneObject& high = MakeCanvas("high", 10);
    SceneObject& lowest = MakeCanvas("lowest", -3);
    for (SceneObject* c : {&high, &low, &lowest})
        MakeWidget(*c, c->Name() + "-image", {0, 0}, {0, 0}, {400, 400}, {0, 0}).AddComponent<Image>();
    EXPECT_EQ(ui.Raycast({10, 10})->sceneObject().Name(), "high-image");
    high.GetComponent<Canvas>()->sortOrder = 0;
    EXPECT_EQ(ui.Raycast({10, 10})->sceneObject().Name(), "low-image");
    // A canvas inside another is part of it: its own sort order does not lift it out.
    SceneObject& nested = world.CreateObject("nested", &lowest.transform());
    nested.AddComponent<RectTransform>().Stretch();
    nested.AddComponent<Canvas>().sortOrder = 100;
    MakeWidget(nested, "nested-image", {0, 0}, {0, 0}, {400, 400}, {0, 0}).AddComponent<Image>();
    EXPECT_EQ(ui.Raycast({10, 10})->sceneObject().Name(), "low-image");
}

}  // namespace
