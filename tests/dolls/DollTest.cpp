/*
 * Follows a doll through its life on a rig: how it is built, spawned, dropped or grown from a
 * merge, what it earns, and how it breaks into pieces. Rewards are triggered directly on the doll
 * or through the merge event, and the score and the floating numbers are then read back. Times are
 * given in seconds and run as whole physics steps of 0.02 s, so the checks sit a little before and
 * after each limit. Gravity is off where a doll has to keep its place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "DollRig.h"
#include "dolls/CopyComponent.h"
#include "dolls/FloatingNumber.h"
#include "dolls/Merger.h"
#include "dolls/PartMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Text.h"

namespace {

using namespace dollrig;

// One part that differs in either flag is enough for false. A doll with no parts yet gives true,
// so this says nothing about a doll that has not been set up.
bool AllParts(Doll& doll, bool kinematic, bool gravity) {
    for (DollPart* p : doll.GetParts())
        if (p->GetRigidbody()->IsKinematic() != kinematic || p->GetRigidbody()->UseGravity() != gravity)
            return false;
    return true;
}

// Takes every number found in the hierarchy without asking whether it is about to be destroyed, a
// check that `shown` in the last test does make.
std::vector<FloatingNumber*> Numbers(Rig& rig) {
    std::vector<FloatingNumber*> out;
    rig.catalogue->sceneObject().GetComponentsInChildren(out);
    return out;
}

TEST(Doll, HasTenPartsOnTheDollLayerWithSweptBodies) {
    Rig rig({.gravity = false});
    Doll& doll = rig.MakeDoll(0, {0, 5, 0});
    ASSERT_EQ(doll.GetParts().size(), static_cast<size_t>(DollBuilder::kPartCount));
    int heads = 0, bodies = 0, arms = 0, legs = 0;
    for (DollPart* p : doll.GetParts()) {
        EXPECT_EQ(p->sceneObject().Layer(), DollPart::kDollLayer);
        EXPECT_EQ(p->GetRigidbody()->CollisionDetection(), engine::CollisionDetectionMode::ContinuousDynamic);
        EXPECT_EQ(p->GetBoxCollider()->Material(), doll.GetPhysicMaterial());
        // Each comparison adds 0 or 1; the expected counts 1 + 1 + 4 + 4 account for all ten
        // parts.
        heads += p->GetPartType() == PartType::Head;
        bodies += p->GetPartType() == PartType::Body;
        arms += p->GetPartType() == PartType::Arm;
        legs += p->GetPartType() == PartType::Leg;
    }
    EXPECT_EQ(std::make_tuple(heads, bodies, arms, legs), std::make_tuple(1, 1, 4, 4));
}

TEST(Doll, SpawnedDollIsAFreeRagdollThatCannotMergeUntilDropped) {
    Rig rig;
    Doll& doll = rig.MakeDoll(1, {0, 8, 0});
    EXPECT_TRUE(AllParts(doll, false, true));
    EXPECT_FALSE(doll.GetAbilityToMerge());
    // Read after the doll is made and before it is dropped, so the difference of one belongs to
    // the drop alone.
    const int throwsBefore = rig.level->CurrrentDolls;
    doll.OnDrop();
    EXPECT_TRUE(doll.GetAbilityToMerge());
    EXPECT_EQ(rig.level->CurrrentDolls, throwsBefore - 1);
}

TEST(Doll, MergedDollGrowsInHeldThenFalls) {
    Rig rig;
    Doll& doll = rig.MakeDoll(2, {0, 8, 0}, true);
    EXPECT_TRUE(doll.GetAbilityToMerge()) << "a merged doll can merge at once";
    EXPECT_EQ(doll.transform().LocalScale(), glm::vec3(0.0f));
    EXPECT_TRUE(AllParts(doll, true, false));
    rig.Seconds(0.5f);
    EXPECT_TRUE(AllParts(doll, true, false)) << "held while it grows";
    // 0.5 s and 0.56 s make 1.06 s, by which time the growth must be over and the parts handed
    // back to physics.
    rig.Seconds(0.56f);
    // Size grows linearly with the level: with a scaleStep of 0.1, level 2 ends at 1 + 2 * 0.1 =
    // 1.2.
    EXPECT_NEAR(doll.transform().LocalScale().x, 1.0f + 2 * rig.catalogue->scaleStep, 1e-5f)
        << "level 2's size";
    EXPECT_TRUE(AllParts(doll, false, true));
}

TEST(Doll, RewardWindowIsThreeSecondsAfterTheDrop) {
    struct Case {
        float after;
        bool merged;
        int points;
    };
    // 2.9 s and 3.1 s stand on either side of the window's end. The last doll comes from a merge
    // and is not dropped, so no window opens for it and a hit after one second pays nothing.
    const Case cases[] = {{0.0f, false, 10}, {2.9f, false, 10}, {3.1f, false, 0}, {1.0f, true, 0}};
    for (const Case& c : cases) {
        Rig rig({.gravity = false});
        Doll& doll = c.merged ? rig.MakeDoll(1, {0, 5, 0}, true) : rig.DroppedDoll(1, {0, 5, 0});
        rig.Seconds(c.after);
        // Read after the wait, so only the hit itself is measured.
        const int before = rig.level->CurrentScore;
        doll.GiveHitReward(PartType::Head, {0, 5, 0});
        EXPECT_EQ(rig.level->CurrentScore - before, c.points) << c.after << (c.merged ? " merged" : "");
    }
}

TEST(Doll, MergeRewardShowsOnceUntilAnotherRewardComesBetween) {
    Rig rig({.gravity = false});
    Doll& doll = rig.DroppedDoll(1, {0, 5, 0});
    // Taken from the catalogue rather than written out, so new point values in the data do not
    // break the test. If it were 5, the score would go 5, 5 again for the repeat, 10 after the
    // leg's hit and 15 after the last merge.
    const int points = rig.catalogue->GetDollScorePoints(1);
    // The level in play scores the merge and the doll shows it; the same doll reported again is neither.
    Merger::onDollMerge.Invoke(doll);
    Merger::onDollMerge.Invoke(doll);
    EXPECT_EQ(rig.level->CurrentScore, points);
    EXPECT_EQ(Numbers(rig).size(), 1u);
    doll.GiveHitReward(PartType::Leg, {0, 5, 0});
    Merger::onDollMerge.Invoke(doll);
    EXPECT_EQ(rig.level->CurrentScore, points + 5 + points);
    // All three came where the first still shows, so they add up in it.
    const auto numbers = Numbers(rig);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->Amount(), points + 5 + points);
}

TEST(Doll, FloatingNumberShowsTheRewardAndGoesAway) {
    Rig rig({.gravity = false});
    Doll& doll = rig.DroppedDoll(1, {0, 5, 0});
    const glm::vec3 spots[] = {{-3.0f, 10.0f, 0.0f}, {3.0f, 10.0f, 0.0f}};  // two columns apart
    for (const glm::vec3& at : spots) doll.GiveHitReward(PartType::Body, at);
    auto numbers = Numbers(rig);
    ASSERT_EQ(numbers.size(), 2u);
    // `first` turns false once the number is destroyed; the plain pointers in `numbers` would
    // dangle, so they are not used after time starts to pass.
    engine::Handle<engine::SceneObject> first(&numbers[0]->sceneObject());
    for (FloatingNumber* n : numbers) {
        const glm::vec3 p = n->transform().Position();
        // A jump moves a number by at most 1 sideways, so one earned at x = -3 or 3 cannot change
        // sides, and the sign of x tells which spot it belongs to.
        const glm::vec3& at = spots[p.x < 0.0f ? 0 : 1];
        EXPECT_LE(std::abs(p.x - at.x), 1.0f);
        EXPECT_LE(std::abs(p.y - at.y), 0.5f);
        EXPECT_EQ(n->sceneObject().GetComponentInChildren<engine::ui::Text>()->text, "+8");
    }
    // Here the numbers are matched to the spots by order, so the hierarchy has to list them as
    // they were earned.
    const glm::vec3 offsets[] = {numbers[0]->transform().Position() - spots[0],
                                 numbers[1]->transform().Position() - spots[1]};
    EXPECT_NE(offsets[0], offsets[1]) << "independent jumps";
    rig.Seconds(1.0f);
    ASSERT_TRUE(first);
    // 1.96 s in all: the number is still there but almost transparent. Three more frames bring it
    // to 2.02 s, when it must be gone, which puts its life at about two seconds.
    rig.Seconds(0.96f);
    ASSERT_TRUE(first);
    // The rise ends 3 units above where the reward was earned, whatever the jump was.
    EXPECT_NEAR(first->transform().Position().y, 13.0f, 1e-3f);
    EXPECT_LT(first->GetComponentInChildren<engine::ui::Text>()->color.a, 0.01f);
    rig.Frames(3);
    EXPECT_FALSE(first);
}

TEST(Doll, BreakdownLeavesOneLoosePiecePerPart) {
    Rig rig({.gravity = false});
    Doll& doll = rig.DroppedDoll(3, {0, 5, 0});
    // Lets the test ask whether the doll still exists; the `doll` reference itself must not be
    // touched after the frame below.
    engine::Handle<engine::SceneObject> dollObject(&doll.sceneObject());
    std::vector<PartMesh*> before;
    rig.game->sceneObject().GetComponentsInChildren(before);
    doll.Death(true);
    // The second call must do nothing: were the doll broken down twice, the count of new pieces
    // would be too high.
    doll.Death(true);
    rig.Frame();
    EXPECT_FALSE(dollObject);
    std::vector<PartMesh*> pieces;
    rig.game->sceneObject().GetComponentsInChildren(pieces);
    // Only the increase is compared, so pieces found beforehand do not upset the count, though the
    // loop goes on to check every piece found.
    ASSERT_EQ(pieces.size() - before.size(), static_cast<size_t>(DollBuilder::kPartCount));
    for (PartMesh* piece : pieces) {
        EXPECT_TRUE(piece->sceneObject().ActiveInHierarchy());
        auto* body = piece->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->UseGravity());
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_EQ(body->CollisionDetection(), engine::CollisionDetectionMode::ContinuousDynamic);
        // Holds for every piece, including those whose part has a sphere collider, which is not
        // copied while the mesh is hidden.
        EXPECT_NE(piece->GetComponent<engine::Collider>(), nullptr);
        EXPECT_NE(piece->sceneObject().Layer(), DollPart::kDollLayer) << "loose pieces are not doll parts";
        // Level 3's colour: the piece shares the doll's material.
        EXPECT_EQ(piece->GetComponent<engine::MeshRenderer>()->GetColor(), rig.catalogue->GetDollColor(3));
    }
}

TEST(Doll, PartMeshesStayHiddenUntilBreakdown) {
    Rig rig({.gravity = false});
    Doll& doll = rig.MakeDoll(0, {0, 5, 0});
    for (DollPart* part : doll.GetParts()) {
        engine::Transform* mesh = part->GetPartMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(mesh->sceneObject().ActiveInHierarchy());
        // The copy keeps the part's collider kind and size, centred on the piece itself.
        auto* source = part->GetBoxCollider();
        if (auto* box = dynamic_cast<engine::BoxCollider*>(source)) {
            auto* copy = mesh->sceneObject().GetComponent<engine::BoxCollider>();
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->Size(), box->Size());
            // The part's own offset is deliberately not expected here, only its size.
            EXPECT_EQ(copy->Center(), glm::vec3(0.0f));
        } else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(source)) {
            auto* copy = mesh->sceneObject().GetComponent<engine::CapsuleCollider>();
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->Radius(), capsule->Radius());
            EXPECT_EQ(copy->Height(), capsule->Height());
            EXPECT_EQ(copy->Direction(), capsule->Direction());
        } else {
            EXPECT_EQ(mesh->sceneObject().GetComponent<engine::Collider>(), nullptr)
                << "spheres are not copied";
        }
        auto* copyBody = mesh->sceneObject().GetComponent<engine::Rigidbody>();
        ASSERT_NE(copyBody, nullptr);
        EXPECT_EQ(copyBody->Mass(), part->GetRigidbody()->Mass());
    }
}

TEST(Doll, ShowsItsLevelNumber) {
    Rig rig({.gravity = false});
    Doll& doll = rig.MakeDoll(4, {0, 5, 0});
    engine::SceneObject* badge = doll.sceneObject().FindDescendant("LevelBadge");
    ASSERT_NE(badge, nullptr);
    // Levels count from zero and the badge shows the number as it is, with nothing added.
    EXPECT_EQ(badge->GetComponentInChildren<engine::ui::Text>()->text, "4") << "the number the goal uses";
}

}  // namespace

namespace {

using namespace dollrig;

TEST(Doll, APlacedDollIsSetUpBeforeItsFirstFrame) {
    Rig rig({.gravity = false});
    // Cloned straight from the builder's recipe instead of through the catalogue's
    // InstantiateDoll, so the set-up has to come from CopyComponent.
    engine::SceneObject& placed = DollBuilder::Recipe(Catalogue().skins.at(0)).recipe.Clone(rig.world);
    auto& copy = placed.AddComponent<CopyComponent>();
    // These fields are filled in after AddComponent, which works because the component does not
    // use them until its first frame.
    copy.doll = placed.GetComponent<Doll>();
    copy.dollView = Catalogue().levels[3];
    ASSERT_TRUE(copy.doll);
    EXPECT_TRUE(copy.doll->GetParts().empty()) << "nothing is set up before its first frame";
    rig.Frame();
    EXPECT_EQ(copy.doll->GetLevel(), 3);
    EXPECT_EQ(copy.doll->GetParts().size(), static_cast<size_t>(DollBuilder::kPartCount));
    EXPECT_EQ(copy.doll->GetRenderer()->GetColor(), Catalogue().levels[3].color);
}

// Reward numbers never overlap: one earned where another still shows is added to it, numbers apart
// stay apart, and a burst of rewards all over the jar never puts two on top of each other. The jumps are
// looks: whatever they draw, the layout holds, and the game's own random stream is left alone.
TEST(RewardNumbers, OneEarnedOnAnotherAddsToItAndNoTwoEverOverlap) {
    for (uint64_t looks : {1u, 7u, 2024u}) {
        SCOPED_TRACE("cosmetic seed " + std::to_string(looks));
        Rig rig({.gravity = false});
        // Has to follow the rig's construction, which seeds the random streams itself.
        engine::Random::Cosmetic().Seed(looks);
        // Draws from a copy of the global generator, which shows its next value without using it
        // up.
        const uint64_t playBefore = engine::Random(engine::Random::Global()).NextU64();
        auto shown = [] {
            std::vector<FloatingNumber*> all, live;
            DollsManager::dollsManagerCls->sceneObject().GetComponentsInChildren(all);
            // A number that is done may stay in the hierarchy until its destruction is carried
            // out, so those are left out.
            for (FloatingNumber* n : all)
                if (!n->sceneObject().IsPendingDestroy()) live.push_back(n);
            return live;
        };
        // The first two lie within any jump of each other; the third is a column away from any jump.
        rig.DroppedDoll(1, {-3.0f, 4.0f, 0.0f}).ShowMergeReward(5);
        rig.DroppedDoll(2, {-2.5f, 4.5f, 0.0f}).ShowMergeReward(8);
        rig.DroppedDoll(3, {3.0f, 4.0f, 0.0f}).ShowMergeReward(3);
        std::vector<int> amounts;
        for (FloatingNumber* n : shown()) amounts.push_back(n->Amount());
        // Sorted because the order in which numbers are listed does not matter here: 5 + 8 = 13 in
        // one number and 3 in the other.
        std::sort(amounts.begin(), amounts.end());
        EXPECT_EQ(amounts, (std::vector<int>{3, 13}));
        rig.Seconds(2.5f);
        EXPECT_TRUE(shown().empty()) << "numbers fade and go";

        // A generator of the test's own, seeded alike in each pass: the rewards fall in the same
        // places for every cosmetic seed, and the game's stream is not drawn from.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(-4.5f, 4.5f), y(1.0f, 11.0f);
        for (int i = 0; i < 30; ++i) {
            rig.DroppedDoll(1 + i % 3, {x(random), y(random), 0.0f}).ShowMergeReward(1 + i);
            // Four frames are 0.08 s, so 30 rewards take 2.4 s. As a number lives for about two
            // seconds, many are in view together and the first ones fade while new ones arrive.
            for (int frame = 0; frame < 4; ++frame) {
                rig.Frame();
                const std::vector<FloatingNumber*> live = shown();
                for (size_t a = 0; a < live.size(); ++a)
                    for (size_t b = a + 1; b < live.size(); ++b) {
                        // Two boxes of equal size are clear of each other once their centres are a
                        // full width apart in x or a full height apart in y; one of the two is
                        // enough.
                        const glm::vec3 d = live[a]->transform().Position() - live[b]->transform().Position();
                        EXPECT_TRUE(std::abs(d.x) >= FloatingNumber::kWidth ||
                                    std::abs(d.y) >= FloatingNumber::kHeight)
                            << "+" << live[a]->Amount() << " and +" << live[b]->Amount() << " overlap";
                    }
            }
        }
        // The same next value as at the start means that nothing in this pass drew from the
        // stream, neither the numbers nor the making and dropping of the dolls.
        EXPECT_EQ(engine::Random(engine::Random::Global()).NextU64(), playBefore)
            << "a reward number drew from the game's random stream";
    }
}

}  // namespace
