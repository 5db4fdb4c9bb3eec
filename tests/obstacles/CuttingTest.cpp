#include <gtest/gtest.h>

#include "ObstacleRig.h"
#include "dolls/PartMesh.h"
#include "obstacles/Pikes.h"
#include "obstacles/Saw.h"

namespace {

using namespace obstaclerig;
using Kind = ObstacleDescription::Kind;

engine::Component& CutterOf(engine::SceneObject& object) {
    if (auto* saw = object.GetComponent<Saw>()) return *saw;
    return *object.GetComponent<Pikes>();
}

int LooseParts(Rig& rig) {
    std::vector<PartMesh*> meshes;
    rig.game->sceneObject().GetComponentsInChildren(meshes);
    int n = 0;
    for (PartMesh* m : meshes)
        n += m->sceneObject().ActiveInHierarchy() && !m->sceneObject().IsPendingDestroy();
    return n;
}

// Saws and pikes share one rule; each case runs on both.
TEST(Cutting, OnceForADollInPlayWithAHapticForEachContact) {
    struct Case {
        const char* what;
        bool dropped;
        int contacts;  // parts of the doll touching in the same step
        bool cut;
        int haptics;
    };
    const Case cases[] = {
        {"a dropped doll", true, 1, true, 1},
        {"two parts of a dropped doll in one step", true, 2, true, 2},
        {"a doll still hanging from the drag controller", false, 1, false, 0},
    };
    for (Kind kind : {Kind::Saw, Kind::Pikes}) {
        for (const Case& c : cases) {
            ObstacleRig rig({.gravity = false});
            engine::SceneObject& cutter = rig.Build(Describe(kind, {0.0f, 3.0f}, 1.5f));
            Doll& doll =
                c.dropped ? rig.DroppedDoll(1, {0.0f, 6.0f, 0.0f}) : rig.MakeDoll(1, {0.0f, 6.0f, 0.0f});
            const PartType parts[] = {PartType::Leg, PartType::Arm};
            for (int i = 0; i < c.contacts; ++i) Report(CutterOf(cutter), PartOf(doll, parts[i]));
            const std::string what = std::string(kind == Kind::Saw ? "saw: " : "pikes: ") + c.what;
            EXPECT_EQ(doll.IsDead(), c.cut) << what;
            EXPECT_EQ(rig.Haptics(HapticType::Medium), c.haptics) << what;
            rig.Frame();
            EXPECT_EQ(rig.Dolls().size(), c.cut ? 0u : 1u) << what;
            EXPECT_EQ(LooseParts(rig) > 0, c.cut) << what << ": loose part meshes stay in the jar";
        }
    }
}

TEST(Cutting, ADollClaimedByAMergeIsUnharmed) {
    ObstacleRig rig({.gravity = false});
    engine::SceneObject& saw = rig.Build(Describe(Kind::Saw, {0.0f, 3.0f}, 1.5f));
    Doll& a = rig.DroppedDoll(2, {-1.0f, 6.0f, 0.0f});
    Doll& b = rig.DroppedDoll(2, {1.0f, 6.0f, 0.0f});
    Touch(PartOf(a, PartType::Arm), PartOf(b, PartType::Arm));
    Report(*saw.GetComponent<Saw>(), PartOf(a, PartType::Leg));
    EXPECT_FALSE(a.IsDead());
    EXPECT_EQ(rig.Haptics(HapticType::Medium), 0);
}

// A doll cut in this frame is still in the scene until its end; a same-level doll touching it then
// must not merge with it (a next-level doll out of a dead one, or a partner shrunk for nothing).
TEST(Cutting, ACutDollCanNoLongerMergeInItsLastFrame) {
    ObstacleRig rig({.gravity = false});
    int merges = 0;
    engine::Subscription s = GameManager::onDollMerge.Subscribe([&](Doll&) { ++merges; });
    engine::SceneObject& pikes = rig.Build(Describe(Kind::Pikes, {0.0f, 3.0f}, 1.5f));
    Doll& cut = rig.DroppedDoll(2, {-1.0f, 6.0f, 0.0f});
    Doll& partner = rig.DroppedDoll(2, {1.0f, 6.0f, 0.0f});
    Report(*pikes.GetComponent<Pikes>(), PartOf(cut, PartType::Leg));
    Touch(PartOf(cut, PartType::Arm), PartOf(partner, PartType::Arm));
    EXPECT_TRUE(partner.GetAbilityToMerge()) << "the partner is left free to merge with another";
    rig.Seconds(0.5f);
    EXPECT_EQ(merges, 0);
    ASSERT_EQ(rig.Dolls().size(), 1u);
    EXPECT_EQ(rig.Dolls().front()->GetLevel(), 2);
    EXPECT_EQ(rig.Dolls().front()->GetHips()->LocalScale(), partner.GetHips()->LocalScale());
}

// Through the physics: a doll dropped onto a saw falls to pieces, one still hanging above it does not.
TEST(Cutting, ADollFallingOntoASpinningSawIsCut) {
    ObstacleRig rig;
    rig.Build(Describe(Kind::Saw, {0.0f, 2.0f}, 1.6f));
    Doll& doll = rig.DroppedDoll(1, {0.0f, 5.0f, 0.0f});
    doll.ActivatePhysics();
    rig.Seconds(1.5f);
    EXPECT_TRUE(rig.Dolls().empty());
    EXPECT_GT(LooseParts(rig), 0);
    EXPECT_GE(rig.Haptics(HapticType::Medium), 1);
}

}  // namespace
