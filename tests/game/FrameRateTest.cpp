#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
#include "throwing/LimitLinePulse.h"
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
    // The dropped doll falls through the limit zone (its grace runs) without the line ever warning.
    auto* pulse = h.Manager().GetColba()->GetLimitLine()->GetComponent<dolljar::LimitLinePulse>();
    bool graceRan = false, warned = false;
    for (float t = 0.0f; t < 8.0f; t += h.FrameSeconds()) {
        h.Frames(1);
        graceRan |= dolljar::DollPart::LimitGraceCount() > 0;
        warned |= pulse->Warning();
    }
    EXPECT_TRUE(graceRan);
    EXPECT_FALSE(warned) << "a doll falling through the zone is no danger";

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

// What a scripted level came to, with every time read off the physics clock.
struct Playthrough {
    LevelState state = LevelState::Start;
    int throwsLeft = 0;
    int score = 0;
    std::vector<float> drops;        // physics seconds of each throw's drop
    std::vector<float> spawns;       // physics seconds at which each new throwable showed up
    float endedAt = -1.0f;           // physics seconds when the level ended
    std::vector<glm::vec3> resting;  // where every doll lies at the end
};

// Three throws at the same physics moments and spots: left wall, right wall, middle; each pressed for
// 0.3 s once the doll has hung for a while. Presses fall on frames that every rate shares (multiples of
// 0.1 s), so the finger is the same at every rate.
Playthrough PlayScripted(float fps) {
    engine::LogCapture quiet;
    GameHarness::Options options;
    options.levels = {GameHarness::ScoreGoal(100000, 3)};
    options.storedLevel = 5;  // dolls of level 1–3, seeded: the same three at every rate
    GameHarness h(options);
    h.SetFrameRate(fps);
    Finger finger(h);
    struct StepCounter : engine::Component {
        int steps = 0;
        void OnPhysicsStep(const engine::FrameTime&) override { ++steps; }
    };
    auto& counter = h.world().CreateObject("Steps").AddComponent<StepCounter>();
    auto physicsSeconds = [&counter] {
        return static_cast<float>(counter.steps) * engine::World::kFixedStep;
    };
    Playthrough out;
    const dolljar::ThrowableEntity* shown = nullptr;
    int throwsLeft = h.CurrentLevel().CurrrentDolls;
    auto frame = [&] {
        h.Frames(1);
        dolljar::Level& level = h.CurrentLevel();
        if (level.CurrrentDolls != throwsLeft) out.drops.push_back(physicsSeconds());
        throwsLeft = level.CurrrentDolls;
        const dolljar::ThrowableEntity* entity = finger.Spawner().GetThrowableEntity();
        if (entity && entity != shown) out.spawns.push_back(physicsSeconds());
        shown = entity;
        if (out.endedAt < 0.0f && level.GetLevelState() == LevelState::End) out.endedAt = physicsSeconds();
    };
    auto until = [&](float seconds) {
        while (physicsSeconds() + 1e-4f < seconds) frame();
    };
    h.TapPlayField();
    const float spots[] = {0.0f, 1.0f, 0.5f};  // across the jar, wall to wall
    float at = 1.0f;
    for (float spot : spots) {
        at += 3.0f;  // the next doll has come (2 s after a drop) and hangs still
        until(at);
        const float left = finger.ScreenOf({finger.WallX(false), 0, 0}).x;
        const float right = finger.ScreenOf({finger.WallX(true), 0, 0}).x;
        engine::Input& input = engine::Input::Of(h.world());
        input.QueuePointerDown({left + spot * (right - left), 400.0f}, true);
        until(at + 0.3f);
        input.QueuePointerUp(input.PointerPosition());
        frame();
    }
    until(at + 12.0f);
    out.state = h.CurrentLevel().GetLevelState();
    out.throwsLeft = h.CurrentLevel().CurrrentDolls;
    out.score = h.CurrentLevel().CurrentScore;
    std::vector<dolljar::Doll*> dolls;
    h.Manager().sceneObject().GetComponentsInChildren(dolls);
    for (dolljar::Doll* doll : dolls) out.resting.push_back(doll->GetPosition());
    return out;
}

// Slow frames slow the whole game down alike: the spawn delay (2 s) and the last throw's check (5 s)
// take the same physics time at 2, 5, 10, 30 and 60 frames per second, so the same level played the
// same way ends the same way. At 10 frames per second and below every frame is clipped to the same
// 0.1 s, so those plays are the same to the last body.
TEST(FrameRates, TheSameLevelPlaysOutTheSameWayAtEveryRate) {
    const Playthrough reference = PlayScripted(10.0f);
    for (float fps : {2.0f, 5.0f, 10.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps");
        const Playthrough play = fps == 10.0f ? reference : PlayScripted(fps);
        EXPECT_EQ(play.state, LevelState::End) << "the last throw's check ends a level short of its goal";
        EXPECT_EQ(play.throwsLeft, 0);
        ASSERT_EQ(play.drops.size(), 3u);
        ASSERT_EQ(play.spawns.size(), 3u);
        const float frame = std::min(1.0f / fps, 0.1f);  // a rule ends on the first frame past its time
        for (size_t i = 0; i + 1 < play.spawns.size(); ++i)
            EXPECT_NEAR(play.spawns[i + 1] - play.drops[i], 2.0f, frame + 0.021f) << "spawn delay " << i;
        EXPECT_NEAR(play.endedAt - play.drops.back(), 5.0f, frame + 0.021f) << "last throw's check";
        if (fps > 10.0f) continue;
        EXPECT_EQ(play.score, reference.score);
        EXPECT_EQ(play.endedAt, reference.endedAt);
        ASSERT_EQ(play.resting.size(), reference.resting.size());
        for (size_t i = 0; i < play.resting.size(); ++i)
            EXPECT_NEAR(glm::distance(play.resting[i], reference.resting[i]), 0.0f, 1e-4f) << "doll " << i;
    }
}

}  // namespace
