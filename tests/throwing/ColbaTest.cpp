#include <gtest/gtest.h>

#include <functional>

#include "dolls/DollRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "throwing/LimitLinePulse.h"

namespace {

using namespace dollrig;

TEST(Colba, LimitLineSpansTheBordersAtItsOwnHeight) {
    Rig rig({.gravity = false});
    engine::LineRenderer* line = rig.colba->GetLimitLine();
    ASSERT_EQ(line->PositionCount(), 2);
    const float y = line->transform().Position().y;
    EXPECT_EQ(line->GetPosition(0), glm::vec3(rig.colba->GetLeftBorder()->Position().x, y, 0));
    EXPECT_EQ(line->GetPosition(1), glm::vec3(rig.colba->GetRightBorder()->Position().x, y, 0));
    EXPECT_TRUE(line->sceneObject().CompareTag("Limit"));
}

TEST(Colba, OverlappingSuspensionsEndWithTheFirst) {
    Rig rig({.gravity = false});
    auto* zone = rig.colba->GetLimitLine()->GetComponent<engine::BoxCollider>();
    rig.colba->DisableLimit(0.1f);
    EXPECT_FALSE(zone->Enabled());
    rig.Seconds(0.04f);
    rig.colba->DisableLimit(0.1f);
    rig.Seconds(0.04f);
    EXPECT_FALSE(zone->Enabled());
    rig.Seconds(0.04f);  // 0.12 s after the first start
    EXPECT_TRUE(zone->Enabled());
}

// The line warns only about a part that stays in the zone longer than a falling doll takes to pass it,
// harder as the grace runs out; a doll falling through leaves it white though its grace runs.
TEST(Colba, TheLineWarnsOnlyAboutAPartThatStaysInTheZone) {
    struct Case {
        const char* name;
        std::function<bool(float)> inZone;  // seconds since the first touch → reported inside
        float firstWarning;                 // seconds, or < 0 for never
    };
    const Case cases[] = {
        {"falls through", [](float t) { return t < 0.45f; }, -1.0f},
        {"rests in the zone", [](float) { return true; }, 0.75f},
        {"falls through, then lands back in it", [](float t) { return t < 0.4f || t >= 0.9f; }, 1.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({.gravity = false});
        rig.level->SetLevelState(LevelState::Play);
        auto* pulse = rig.colba->GetLimitLine()->GetComponent<LimitLinePulse>();
        Doll& doll = rig.DroppedDoll(1, {0, 4, 0});
        engine::Contact contact;
        contact.other = &rig.colba->GetLimitLine()->sceneObject();
        contact.otherCollider = contact.other->GetComponent<engine::BoxCollider>();
        float firstWarning = -1.0f, strength = 0.0f;
        for (float t = 0.0f; t < 1.97f; t += engine::World::kFixedStep) {  // one report a step
            if (c.inZone(t))
                engine::ContactDispatch::Deliver(PartOf(doll, PartType::Head),
                                                 engine::ContactDispatch::Kind::TriggerStays, contact);
            rig.Frame();
            EXPECT_GE(pulse->Strength(), strength) << "the warning only grows while the part stays, t " << t;
            strength = pulse->Strength();
            if (pulse->Warning() && firstWarning < 0.0f) firstWarning = t;
        }
        if (c.firstWarning < 0.0f) {
            EXPECT_LT(firstWarning, 0.0f) << "warned at " << firstWarning << " s";
            continue;
        }
        EXPECT_NEAR(firstWarning, c.firstWarning, 0.05f);
        EXPECT_GT(strength, 0.9f) << "strongest just before the grace runs out";
        EXPECT_GT(rig.colba->GetLimitLine()->width, 0.07f);
        EXPECT_EQ(rig.level->GetLevelState(), LevelState::Play);
    }
}

// Everything that matters on screen lies inside the camera's view on a phone-shaped screen.
TEST(Colba, CameraFramesTheJarAndTheSpawnPoint) {
    const JarLayout layout;
    const JarCameraPose pose = FrameJar(layout);
    const float halfV = std::tan(glm::radians(pose.verticalFov * 0.5f));
    const float halfH = halfV * layout.phoneAspect;
    const glm::vec3 corners[] = {
        {-layout.innerWidth * 0.5f - layout.wallThickness, -layout.wallThickness, 0},
        {layout.innerWidth * 0.5f + layout.wallThickness, -layout.wallThickness, 0},
        {-layout.innerWidth * 0.5f, layout.spawnHeight + 0.5f, 0},
        {layout.innerWidth * 0.5f, layout.spawnHeight + 0.5f, 0},
    };
    for (const glm::vec3& p : corners) {
        const glm::vec3 d = p - pose.position;  // the camera looks along +z
        ASSERT_GT(d.z, 0.0f);
        EXPECT_LE(std::abs(d.x / d.z), halfH) << p.x << "," << p.y;
        EXPECT_LE(std::abs(d.y / d.z), halfV) << p.x << "," << p.y;
    }
}

}  // namespace
