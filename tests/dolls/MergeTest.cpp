/*
 * Follows merges from first contact to the new doll. Two dolls of one level are brought together,
 * by Touch or by falling, and frames are then stepped while they shrink, disappear and, below the
 * top level, give way to one doll of the next level. Reported collects the levels announced
 * through GameManager::onDollMerge, so a test can tell one merge from two. References to merged
 * dolls must not be used after that point; the tests ask the Rig for its dolls again or hold a
 * Handle.
 */
#include <gtest/gtest.h>

#include "DollRig.h"
#include "dolls/PartMesh.h"

namespace {

using namespace dollrig;

// The callback captures this, so a Reported must stay where it was built and not be copied or
// moved. levels is declared before subscription, so it exists before the callback can run and is
// destroyed after the subscription.
struct Reported {
    std::vector<int> levels;
    engine::Subscription subscription =
        GameManager::onDollMerge.Subscribe([this](Doll& d) { levels.push_back(d.GetLevel()); });
};

size_t LoosePieces(Rig& rig) {
    std::vector<PartMesh*> pieces;
    rig.game->sceneObject().GetComponentsInChildren(pieces);
    size_t loose = 0;
    // Adds 1 for an active piece and 0 for an inactive one, so meshes that are present but
    // switched off do not count.
    for (PartMesh* p : pieces) loose += p->sceneObject().ActiveInHierarchy();
    return loose;
}

TEST(Merge, TwoDollsBecomeOneOfTheNextLevelAtTheirMidpoint) {
    Rig rig({.gravity = false});
    Reported reported;
    Doll& a = rig.DroppedDoll(1, {0, 5, 0});
    Doll& b = rig.DroppedDoll(1, {2, 5, 0});
    // Taken before the touch, because both dolls are gone when the new one is checked.
    const glm::vec3 expected = (a.GetPosition() + b.GetPosition()) * 0.5f;
    // Handles turn false once their doll is destroyed, which the plain references could not tell.
    engine::Handle<Doll> ha(&a), hb(&b);
    Touch(PartOf(a, PartType::Arm), PartOf(b, PartType::Arm));
    rig.Frames(4);  // 0.08 s: still shrinking, nothing made yet
    EXPECT_TRUE(reported.levels.empty());
    EXPECT_EQ(rig.Dolls().size(), 2u);
    // Six frames in all make 0.12 s, so the merge has to finish between 0.08 s and 0.12 s.
    rig.Frames(2);
    // The event carries the level of the merging pair, 1, not that of the doll they become.
    EXPECT_EQ(reported.levels, (std::vector<int>{1}));
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    const auto dolls = rig.Dolls();
    ASSERT_EQ(dolls.size(), 1u);
    EXPECT_EQ(dolls[0]->GetLevel(), 2);
    EXPECT_NEAR(glm::length(dolls[0]->GetPosition() - expected), 0.0f, 1e-3f);
    EXPECT_EQ(LoosePieces(rig), 0u) << "merged dolls die whole";
}

TEST(Merge, TopLevelPairVanishesWithoutANewDoll) {
    Rig rig({.gravity = false});
    Reported reported;
    const int top = rig.catalogue->GetDollsLevels() - 1;
    Doll& a = rig.DroppedDoll(top, {-2, 5, 0});
    Doll& b = rig.DroppedDoll(top, {2, 5, 0});
    Touch(PartOf(a, PartType::Head), PartOf(b, PartType::Head));
    rig.Seconds(0.2f);
    // The merge is still announced at the top level, although no doll follows it.
    EXPECT_EQ(reported.levels, (std::vector<int>{top}));
    EXPECT_TRUE(rig.Dolls().empty());
}

TEST(Merge, TheFirstDollsMergeTimeSetsWhenTheNewDollComes) {
    Rig rig({.gravity = false});
    Doll& own = rig.DroppedDoll(1, {-1, 5, 0});
    Doll& partner = rig.DroppedDoll(1, {1, 5, 0});
    own.GetMerger()->SetMergeTime(0.5f);
    partner.GetMerger()->SetMergeTime(0.1f);
    // The doll passed first is the one whose merge time counts, here 0.5 s against the partner's
    // 0.1 s.
    Touch(PartOf(own, PartType::Arm), PartOf(partner, PartType::Arm));
    rig.Seconds(0.14f);
    EXPECT_NEAR(partner.GetHips()->LossyScale().x, 0.0f, 1e-4f) << "the partner has finished shrinking";
    EXPECT_GT(own.GetHips()->LossyScale().x, 0.1f);
    rig.Seconds(0.3f);
    // At 0.44 s both dolls still exist, the partner at zero size; the next 0.1 s passes the 0.5 s
    // mark.
    EXPECT_EQ(rig.Dolls().size(), 2u);
    rig.Seconds(0.1f);
    ASSERT_EQ(rig.Dolls().size(), 1u);
    EXPECT_EQ(rig.Dolls()[0]->GetLevel(), 2);
}

TEST(Merge, AGrowingDollMergesAndItsSuccessorGrowsAtTheNewMidpoint) {
    Rig rig({.gravity = false});
    Reported reported;
    // Six units apart, so the doll can grow for a while without reaching the other one.
    Doll& growing = rig.MakeDoll(3, {-3, 5, 0}, true);
    Doll& dropped = rig.DroppedDoll(3, {3, 5, 0});
    engine::Handle<Doll> stillThere(&growing);
    rig.Seconds(0.3f);
    ASSERT_TRUE(stillThere) << "too close: they touched by themselves";
    ASSERT_LT(growing.transform().LocalScale().x, 1.0f);
    Touch(PartOf(growing, PartType::Leg), PartOf(dropped, PartType::Leg));
    // Long enough for the pair to shrink away, yet short enough to catch the successor while it is
    // small.
    rig.Seconds(0.15f);
    EXPECT_EQ(reported.levels, (std::vector<int>{3}));
    ASSERT_EQ(rig.Dolls().size(), 1u);
    Doll& next = *rig.Dolls()[0];
    EXPECT_EQ(next.GetLevel(), 4);
    EXPECT_LT(next.transform().LocalScale().x, 0.5f) << "starts its own growth";
}

TEST(Merge, OnlyTheLevelInPlayHearsOfIt) {
    Rig rig({.gravity = false});
    Doll& a = rig.DroppedDoll(2, {-1, 5, 0});
    Doll& b = rig.DroppedDoll(2, {1, 5, 0});
    Touch(PartOf(a, PartType::Arm), PartOf(b, PartType::Arm));
    rig.Seconds(0.2f);
    // A score level gives the partner its merge reward: the pair's points, once.
    EXPECT_EQ(rig.level->CurrentScore, rig.catalogue->GetDollScorePoints(2));
}

// Dolls dropped into the jar by the physics itself: two level-1 dolls land on each other and merge.
TEST(Merge, DollsDroppedIntoTheJarMergeThroughTheSimulation) {
    // Gravity stays on here, unlike in the tests above, and nothing calls Touch: the contact has
    // to come from the fall.
    Rig rig;
    Reported reported;
    rig.DroppedDoll(1, {-0.3f, 4.0f, 0});
    rig.DroppedDoll(1, {0.3f, 7.0f, 0});
    rig.Seconds(4.0f);
    EXPECT_EQ(reported.levels, (std::vector<int>{1}));
    const auto dolls = rig.Dolls();
    ASSERT_EQ(dolls.size(), 1u);
    EXPECT_EQ(dolls[0]->GetLevel(), 2);
}

// A doll landing on one of its level that already sleeps in the jar merges with it, once.
TEST(Merge, ADollDroppedOnASleepingDollOfItsLevelMergesOnce) {
    Rig rig;
    Reported reported;
    Doll& resting = rig.DroppedDoll(1, {0, 4.0f, 0});
    // Stops as soon as the first part sleeps, or after 1500 frames, which is 30 s at 0.02 s each.
    // The assertion below tells the two endings apart.
    for (int frame = 0; frame < 1500 && !resting.GetParts().front()->GetRigidbody()->IsSleeping(); ++frame)
        rig.Frame();
    ASSERT_TRUE(resting.GetParts().front()->GetRigidbody()->IsSleeping());
    rig.DroppedDoll(1, {0.2f, 8.0f, 0});
    rig.Seconds(4.0f);
    EXPECT_EQ(reported.levels, (std::vector<int>{1}));
    const auto dolls = rig.Dolls();
    ASSERT_EQ(dolls.size(), 1u);
    EXPECT_EQ(dolls[0]->GetLevel(), 2);
}

}  // namespace

namespace {

using namespace dollrig;

// Two dolls lying on the floor merge: the bigger doll grows in where its feet stay above the glass,
// instead of growing through the floor and being pushed out under the jar.
TEST(Merge, ADollMadeOnTheFloorStaysInsideTheJar) {
    Rig rig;
    Reported reported;
    Doll& a = rig.MakeDoll(3, {-1.2f, 1.5f, 0});
    Doll& b = rig.MakeDoll(3, {1.2f, 1.5f, 0});
    rig.Seconds(2.0f);  // they fall over and settle before they may merge
    // Merging is allowed only now, so a contact during the fall cannot start it early and the pair
    // is lying down when it merges.
    a.SetAbilityToMerge(true);
    b.SetAbilityToMerge(true);
    Touch(PartOf(a, PartType::Arm), PartOf(b, PartType::Arm));
    // Starts far above the jar, so the first part measured replaces it.
    float lowest = 1e9f;
    // Samples every frame for 4 s, so even a brief dip through the floor while the doll grows is
    // recorded.
    for (int frame = 0; frame < 200; ++frame) {
        rig.Frame();
        // The list is fetched anew each frame because the merge removes two dolls and adds one
        // during the loop.
        for (Doll* d : rig.Dolls())
            if (d->GetLevel() == 4)
                for (DollPart* p : d->GetParts())
                    lowest = std::min(lowest, p->transform().TransformPoint(p->GetBoxCollider()->Center()).y);
    }
    ASSERT_EQ(reported.levels, (std::vector<int>{3}));
    EXPECT_GT(lowest, 0.0f) << "a part of the new doll is in or under the jar's floor";
}

}  // namespace
