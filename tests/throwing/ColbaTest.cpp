#include <gtest/gtest.h>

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

TEST(Colba, TheLineWarnsWhileAGraceRuns) {
    Rig rig({.gravity = false});
    rig.level->SetLevelState(LevelState::Play);
    auto* pulse = rig.colba->GetLimitLine()->GetComponent<LimitLinePulse>();
    Doll& doll = rig.DroppedDoll(1, {0, 4, 0});
    engine::Contact c;
    c.other = &rig.colba->GetLimitLine()->sceneObject();
    c.otherCollider = c.other->GetComponent<engine::BoxCollider>();
    engine::ContactDispatch::Deliver(PartOf(doll, PartType::Head), engine::ContactDispatch::Kind::TriggerStays, c);
    rig.Seconds(0.5f);
    EXPECT_TRUE(pulse->Warning());
    EXPECT_GT(rig.colba->GetLimitLine()->color.r, rig.colba->GetLimitLine()->color.g);
    rig.Seconds(2.0f);
    EXPECT_FALSE(pulse->Warning()) << "the warning is the grace; it ends when the grace does";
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
