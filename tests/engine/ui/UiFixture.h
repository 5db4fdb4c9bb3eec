#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

constexpr float kFrame = 1.0f / 60.0f;

inline void ExpectRect(const engine::ui::UiRect& actual, const engine::ui::UiRect& expected,
                       const std::string& what = "", float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << what;
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << what;
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance) << what;
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance) << what;
}

// A world with input and the interface system on a 540×960 window: half the 1080×1920 reference, so one
// window pixel is two canvas units whatever the match setting.
class UiFixture : public ::testing::Test {
protected:
    engine::World world;
    engine::Input& input = engine::Input::Of(world);
    engine::UiSystem& ui = engine::UiSystem::Of(world);

    UiFixture() { input.SetScreenSize({540.0f, 960.0f}); }

    engine::SceneObject& MakeCanvas(const std::string& name = "canvas", int sortOrder = 0) {
        engine::SceneObject& o = world.CreateObject(name);
        o.AddComponent<engine::ui::RectTransform>();
        o.AddComponent<engine::ui::Canvas>().sortOrder = sortOrder;
        return o;
    }

    // A fixed-size widget: its pivot is `pivot`, `position` canvas units from the anchor point.
    engine::SceneObject& MakeWidget(engine::SceneObject& parent, const std::string& name, glm::vec2 anchor,
                                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::SceneObject& o = world.CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<engine::ui::RectTransform>();
        rt.Place(anchor, position, size);
        rt.pivot = pivot;
        return o;
    }

    void Frame() { world.Tick(kFrame); }
    void Press(glm::vec2 p) {
        input.QueuePointerDown(p, true);
        Frame();
    }
    void Release(glm::vec2 p) {
        input.QueuePointerUp(p);
        Frame();
    }
    void Tap(glm::vec2 p) {
        Press(p);
        Release(p);
    }
};

}  // namespace uitest
