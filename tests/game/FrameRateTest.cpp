#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "support/GameHarness.h"
#include "throwing/Colba.h"
#include "throwing/DragRigidbody.h"
#include "throwing/Spawner.h"

namespace {

using dolljar::GrabState;
using dolljar::LevelState;
using testing_support::GameHarness;

// A player's finger on the jar at a given frame rate: press on the held doll, hold, sweep, let go.
class Finger {
public:
    explicit Finger(GameHarness& h) : _h(h) {}

    dolljar::Spawner& Spawner() { return *_h.Manager().GetSpawner(); }
    dolljar::DragRigidbody& Drag() { return *Spawner().GetDragRigidbody(); }
    glm::vec2 ScreenOf(const glm::vec3& world) {
        const glm::vec3 p = engine::Camera::Main(_h.world())->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    float WallX(bool right) {
        dolljar::Colba& jar = *_h.Manager().GetColba();
        return (right ? jar.GetRightBorder() : jar.GetLeftBorder())->Position().x;
    }

    void Press() {
        dolljar::ThrowableEntity* held = Spawner().GetThrowableEntity();
        ASSERT_NE(held, nullptr);
        _at = ScreenOf(held->GetBaseRigidbody()->transform().Position());
        Input().QueuePointerDown(_at, true);
        Step();
    }
    // Holds still (no move events) for `seconds`.
    void Hold(float seconds) {
        for (float t = 0.0f; t < seconds; t += _h.FrameSeconds()) Step();
    }
    // Wall to wall and back, one full sweep every `period` seconds, for `seconds`.
    void Sweep(float seconds, float period) {
        const float left = ScreenOf({WallX(false), 0, 0}).x, right = ScreenOf({WallX(true), 0, 0}).x;
        const float middle = 0.5f * (left + right), half = 0.5f * (right - left) + 20.0f;  // past the glass
        for (float t = 0.0f; t < seconds; t += _h.FrameSeconds()) {
            _at.x = middle - half * std::cos(6.2831853f * t / period);
            Input().QueuePointerMove(_at);
            Step();
        }
    }
    void Release() {
        Input().QueuePointerUp(_at);
        Step();
    }

    int heldFramesInZone = 0;  // frames in which a part of the held doll was inside the limit zone
    float leftmost = 1e9f, rightmost = -1e9f;  // spawn point x seen while held

private:
    engine::Input& Input() { return engine::Input::Of(_h.world()); }
    void Step() {
        _h.Frames(1);
        auto* doll = dynamic_cast<dolljar::Doll*>(Spawner().GetThrowableEntity());
        if (!doll || !doll->IsHeld()) return;
        engine::SceneObject& zone = _h.Manager().GetColba()->GetLimitLine()->sceneObject();
        const auto* box = zone.GetComponent<engine::BoxCollider>();
        const glm::vec3 center = zone.transform().Position() + box->Center();
        for (engine::Collider* c :
             engine::PhysicsWorld::Of(_h.world()).OverlapBox(center, 0.5f * box->Size())) {
            auto* part = c->GetComponent<dolljar::DollPart>();
            if (part && part->GetDoll() == doll) {
                ++heldFramesInZone;
                break;
            }
        }
        const float x = Drag().transform().Position().x;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
    }

    GameHarness& _h;
    glm::vec2 _at{0.0f};
};

class AtFrameRate : public ::testing::TestWithParam<float> {};

// However long the player aims, and however the held doll swings into the zone, only the drop starts
// the limit rule; the dropped doll then falls clear and the level goes on.
TEST_P(AtFrameRate, AimingStillThenSweepingThenDroppingNeverLoses) {
    engine::LogCapture quiet;
    GameHarness h;
    h.SetFrameRate(GetParam());
    h.TapPlayField();
    h.Seconds(1.5f);  // the first doll has grown in and hangs in its slot
    Finger finger(h);
    ASSERT_EQ(finger.Drag().GetGrabState(), GrabState::InSlot);

    finger.Press();
    finger.Hold(10.0f);
    finger.Sweep(10.0f, 2.5f);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play) << "lost while aiming";
    EXPECT_EQ(dolljar::DollPart::LimitGraceCount(), 0) << "the line warned about a held doll";
    finger.Release();
    h.Seconds(8.0f);

    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play) << "lost after the drop";
    EXPECT_EQ(h.CurrentLevel().CurrrentDolls, 9) << "one throw was spent";
    // The aim really went wall to wall and the held doll really hung into the zone.
    EXPECT_LT(finger.leftmost, finger.WallX(false) + 2.5f);
    EXPECT_GT(finger.rightmost, finger.WallX(true) - 2.5f);
    EXPECT_GT(finger.heldFramesInZone, 0);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, AtFrameRate, ::testing::Values(10.0f, 30.0f, 60.0f),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param)) + "fps";
                         });

}  // namespace
