/*
 * Checks what contacts do to dolls: which pairs merge, when a hit pays, and when a part in the
 * limit zone ends the game. Contacts are built by hand and delivered through ContactDispatch, so
 * no test depends on bodies really colliding, and gravity is off to keep dolls where they are put.
 * Rig frames then pass the time that merges and the limit's grace period need.
 */
#include <gtest/gtest.h>

#include "DollRig.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"

namespace {

using namespace dollrig;

class ContactRules : public ::testing::Test {
protected:
    ContactRules() : rig({.gravity = false}) {
        _merges = GameManager::onDollMerge.Subscribe([this](Doll& d) { merged.push_back(d.GetLevel()); });
    }
    Rig rig;
    std::vector<int> merged;  // level of each merge reported

private:
    // Declared last so that it is destroyed first: its callback writes to `merged`, which must
    // still exist as long as the subscription does.
    engine::Subscription _merges;
};

// Which pairs start a merge when two of their parts touch.
TEST_F(ContactRules, OnlyTwoDroppedDollsOfOneLevelMerge) {
    struct Case {
        const char* what;
        int levelA, levelB;
        bool dropA, dropB;
        bool sameDoll;
        bool merges;
    };
    const Case cases[] = {
        {"two dropped level-2 dolls", 2, 2, true, true, false, true},
        {"levels 2 and 3", 2, 3, true, true, false, false},
        {"a hanging doll and a dropped one", 1, 1, false, true, false, false},
        {"two parts of one doll", 1, 1, true, true, true, false},
    };
    // A new rig for each case, so no doll of an earlier case can join in. The event is static and
    // the fixture's own subscription hears these merges too, which is why the case counts in a
    // local that starts at zero.
    for (const Case& c : cases) {
        Rig r({.gravity = false});
        int merges = 0;
        engine::Subscription s = GameManager::onDollMerge.Subscribe([&](Doll&) { ++merges; });
        Doll& a = c.dropA ? r.DroppedDoll(c.levelA, {-1, 4, 0}) : r.MakeDoll(c.levelA, {-1, 4, 0});
        // For the same-doll case `b` is just `a` again, so levelB and dropB play no part and an
        // arm touches a leg of one doll.
        Doll& b =
            c.sameDoll ? a : (c.dropB ? r.DroppedDoll(c.levelB, {1, 4, 0}) : r.MakeDoll(c.levelB, {1, 4, 0}));
        Touch(PartOf(a, PartType::Arm), c.sameDoll ? PartOf(a, PartType::Leg) : PartOf(b, PartType::Head));
        r.Seconds(0.2f);
        EXPECT_EQ(merges, c.merges ? 1 : 0) << c.what;
    }
}

TEST_F(ContactRules, APairMergesOnceWhenSeveralOfItsPartsTouchInOneStep) {
    Doll& a = rig.DroppedDoll(2, {-1, 4, 0});
    Doll& b = rig.DroppedDoll(2, {1, 4, 0});
    Touch(PartOf(a, PartType::Arm), PartOf(b, PartType::Arm));
    Touch(PartOf(a, PartType::Head), PartOf(b, PartType::Body));
    Touch(PartOf(b, PartType::Leg), PartOf(a, PartType::Leg));
    // Both dolls have given up their ability to merge before a single frame has run, so it is the
    // contact that claims the pair, not the merge that follows.
    EXPECT_FALSE(a.GetAbilityToMerge());
    EXPECT_FALSE(b.GetAbilityToMerge());
    rig.Seconds(0.3f);
    // The event reports a doll at the level that merged, 2, while the one doll left afterwards is
    // level 3.
    EXPECT_EQ(merged, (std::vector<int>{2}));
    ASSERT_EQ(rig.Dolls().size(), 1u);
    EXPECT_EQ(rig.Dolls()[0]->GetLevel(), 3);
}

TEST_F(ContactRules, ThreeDollsTouchingInOneStepMakeOneMergeAndTheThirdWaits) {
    Doll& a = rig.DroppedDoll(1, {-2, 4, 0});
    Doll& b = rig.DroppedDoll(1, {0, 4, 0});
    Doll& c = rig.DroppedDoll(1, {2, 4, 0});
    Touch(PartOf(a, PartType::Arm), PartOf(b, PartType::Arm));
    Touch(PartOf(b, PartType::Arm), PartOf(c, PartType::Arm));
    Touch(PartOf(c, PartType::Leg), PartOf(a, PartType::Leg));
    // The first touch pairs `a` with `b`, so the later touches of `c` with each of them leave it
    // free.
    EXPECT_TRUE(c.GetAbilityToMerge());
    rig.Seconds(0.3f);
    EXPECT_EQ(merged.size(), 1u);
    // The third doll merges with the next doll of its level that it touches.
    Doll& d = rig.DroppedDoll(1, {3, 4, 0});
    Touch(PartOf(d, PartType::Head), PartOf(c, PartType::Head));
    rig.Seconds(0.3f);
    // The second 1 comes from `d` and `c`; the doll made by the first merge is not involved.
    EXPECT_EQ(merged, (std::vector<int>{1, 1}));
}

TEST_F(ContactRules, HitRewardsPayOncePerPartInsideTheWindow) {
    engine::SceneObject& bumper = rig.world.CreateObject("Bumper");
    bumper.SetLayer(DollPart::kRewardLayer);
    bumper.AddComponent<engine::BoxCollider>();
    // Tells only the part about the contact; nothing is delivered to the bumper.
    auto hit = [&](DollPart& part) {
        engine::Contact c;
        c.other = &bumper;
        c.otherCollider = bumper.GetComponent<engine::Collider>();
        engine::ContactDispatch::Deliver(part, engine::ContactDispatch::Kind::ContactBegan, c);
    };
    Doll& doll = rig.DroppedDoll(1, {0, 4, 0});
    rig.Seconds(1.0f);
    hit(PartOf(doll, PartType::Head));
    hit(PartOf(doll, PartType::Head));
    // The head's first hit pays 10 and its second nothing.
    EXPECT_EQ(rig.level->CurrentScore, 10);
    int legs = 0;
    for (DollPart* p : doll.GetParts())
        if (p->GetPartType() == PartType::Leg) {
            hit(*p);
            ++legs;
        }
    // Each leg has its own chance, worth 5: with four legs the score is 10 + 5 * 4 = 30.
    EXPECT_EQ(rig.level->CurrentScore, 10 + 5 * legs);
    // A first touch after the window closes uses the part's one chance for nothing.
    DollPart& body = PartOf(doll, PartType::Body);
    // With the second waited above, this makes four seconds since the drop, past the three-second
    // window.
    rig.Seconds(3.0f);
    hit(body);
    const int score = rig.level->CurrentScore;
    doll.OnDrop();  // a fresh window (not something play does) shows the chance stays used
    hit(body);
    EXPECT_EQ(rig.level->CurrentScore, score);
}

// Adds the limit zone to the contact rules. One InZone call stands for one physics step's report
// that a part is still inside the zone, so a test that wants a resting part has to repeat it every
// frame.
class LimitRule : public ContactRules {
protected:
    void InZone(DollPart& part) {
        engine::Contact c;
        engine::SceneObject& zone = rig.colba->GetLimitLine()->sceneObject();
        c.other = &zone;
        c.otherCollider = zone.GetComponent<engine::BoxCollider>();
        engine::ContactDispatch::Deliver(part, engine::ContactDispatch::Kind::TriggerStays, c);
    }
    bool Over() const { return rig.level->GetLevelState() == LevelState::End; }
    void PlayStarted() { rig.level->SetLevelState(LevelState::Play); }
};

TEST_F(LimitRule, APartRestingInTheZoneEndsTheGameAfterTwoSeconds) {
    PlayStarted();
    Doll& doll = rig.DroppedDoll(1, {0, 4, 0});
    DollPart& head = PartOf(doll, PartType::Head);
    for (int step = 0; step < 99; ++step) {  // 1.98 s of steps
        InZone(head);
        rig.Frame();
    }
    EXPECT_FALSE(Over());
    EXPECT_TRUE(head.LimitGraceRunning());
    EXPECT_EQ(DollPart::LimitGraceCount(), 1);
    // 99 + 2 steps of 0.02 s make 2.02 s since the first report, just over the limit.
    rig.Frames(2);
    InZone(head);
    EXPECT_TRUE(Over());
    EXPECT_EQ(DollPart::LimitGraceCount(), 0);
}

TEST_F(LimitRule, APartThatComesBackLaterEndsTheGameAtOnce) {
    PlayStarted();
    Doll& doll = rig.DroppedDoll(1, {0, 4, 0});
    DollPart& arm = PartOf(doll, PartType::Arm);
    InZone(arm);
    rig.Seconds(10.0f);
    EXPECT_FALSE(Over());
    // The grace period counts from the first report and is not reset by leaving the zone. Time
    // alone does not end the game, even after ten seconds; it takes another report.
    InZone(arm);
    EXPECT_TRUE(Over());
}

TEST_F(LimitRule, OtherTriggersAreIgnoredAndADyingPartLeavesTheWarning) {
    PlayStarted();
    engine::SceneObject& other = rig.world.CreateObject("Fan");
    other.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
    Doll& doll = rig.DroppedDoll(1, {0, 4, 0});
    engine::Contact c;
    c.other = &other;
    c.otherCollider = other.GetComponent<engine::Collider>();
    engine::ContactDispatch::Deliver(PartOf(doll, PartType::Head),
                                     engine::ContactDispatch::Kind::TriggerStays, c);
    EXPECT_EQ(DollPart::LimitGraceCount(), 0);
    InZone(PartOf(doll, PartType::Head));
    EXPECT_EQ(DollPart::LimitGraceCount(), 1);
    doll.Death(false);
    rig.Frame();
    EXPECT_EQ(DollPart::LimitGraceCount(), 0) << "the line stops pulsing when the doll is gone";
    EXPECT_FALSE(Over());
}

}  // namespace
