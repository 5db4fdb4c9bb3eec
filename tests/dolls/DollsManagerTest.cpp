/*
 * Exercises the component that makes dolls and answers questions about levels, hit rewards and
 * skins, against a Rig with gravity off. A test sets up the skin state in the progress store or
 * the catalogue, makes a doll or asks for a random skin, then compares the doll, the store and the
 * log. The skin tests depend on the order of calls: ownership and the active skin must be in place
 * before the doll is made or the draw runs.
 */
#include <gtest/gtest.h>

#include <set>

#include "DollRig.h"
#include "engine/core/Log.h"

namespace {

using namespace dollrig;

float Height(Doll& doll) {
    // Head top to lowest foot, through the bones' world positions: grows with the doll's scale.
    const glm::vec3 head = PartOf(doll, PartType::Head).transform().Position();
    // Starting at the head keeps the result at zero or above, even when no part lies lower.
    float lowest = head.y;
    for (DollPart* p : doll.GetParts()) lowest = std::min(lowest, p->transform().Position().y);
    return head.y - lowest;
}

TEST(DollsManager, ScalesDollsAboutTheirHipsByLevel) {
    Rig rig({.gravity = false});
    const glm::vec3 at{1.0f, 5.0f, 0.0f};
    Doll& base = rig.MakeDoll(0, at);
    // Both dolls get the same spawn point, so their hips can be compared directly further down.
    Doll& big = rig.MakeDoll(4, at);
    EXPECT_NEAR(base.transform().LocalScale().x, 1.0f, 1e-5f);
    // Dividing by the level 0 doll cancels the template's own height and leaves the scale of level
    // 4, 1.4.
    EXPECT_NEAR(Height(big) / Height(base), 1.4f, 1e-3f);
    // The hips stay where an unscaled doll's hips are; the rest grows around them.
    const glm::vec3 a = base.GetHips()->Position(), b = big.GetHips()->Position();
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f);
    // Turned half a turn about the vertical, so the template's front faces the camera (−z).
    EXPECT_LT(PartOf(base, PartType::Head).transform().Forward().z, -0.99f);
}

TEST(DollsManager, NewDollsWearTheActiveSkinWhileOldOnesKeepTheirs) {
    Rig rig({.gravity = false});
    Doll& before = rig.MakeDoll(1, {0, 5, 0});
    rig.catalogue->SetActiveSkin(2);
    Doll& spawned = rig.MakeDoll(1, {2, 5, 0});
    // The third argument asks for a doll that grows in, as one made by a merge does, so both ways
    // of making a doll are checked.
    Doll& merged = rig.MakeDoll(2, {-2, 5, 0}, true);
    EXPECT_EQ(before.GetSkinView().index, 0);
    EXPECT_EQ(spawned.GetSkinView().index, 2);
    EXPECT_EQ(merged.GetSkinView().index, 2);
    EXPECT_EQ(rig.progress->GetActiveDollSkin(), 2);
}

// A stored skin index that names no template builds from skin 0 and leaves the store as it was.
TEST(DollsManager, StoredSkinOutsideTheTemplatesFallsBackToSkinZero) {
    // One index below the range, and two above it.
    for (int stored : {-1, 5, 99}) {
        Rig rig({.gravity = false});
        rig.progress->SetActiveDollSkin(stored);
        rig.catalogue->Initialize(rig.game);
        // The capture starts after Initialize, so the expected message has to come from making the
        // doll.
        engine::LogCapture quiet;
        Doll& doll = rig.MakeDoll(1, {0, 5, 0});
        EXPECT_EQ(doll.GetSkinView().index, 0) << stored;
        EXPECT_EQ(rig.progress->GetActiveDollSkin(), stored) << "the store is not rewritten";
        EXPECT_TRUE(quiet.Contains("new dolls wear skin 0")) << stored;
    }
}

TEST(DollsManager, HitRewardTable) {
    Rig rig({.gravity = false});
    // Pairs of part type and points. The types are plain ints cast at the call, so the table can
    // also ask about -1; both 4 and -1 earn nothing.
    const std::pair<int, int> table[] = {{0, 10}, {1, 8}, {2, 5}, {3, 5}, {4, 0}, {-1, 0}};
    for (auto [type, points] : table)
        EXPECT_EQ(rig.catalogue->GetRewardForPartHit(static_cast<PartType>(type)), points) << type;
}

TEST(DollsManager, LevelLookupsAnswerFromTheCatalogue) {
    Rig rig({.gravity = false});
    const auto& levels = Catalogue().levels;
    ASSERT_EQ(rig.catalogue->GetDollsLevels(), static_cast<int>(levels.size()));
    // Looks levels up by the number stored in the entry, not by its position in the list.
    for (const DollView& v : levels) {
        EXPECT_EQ(rig.catalogue->GetDollScorePoints(v.level), v.scorePoints);
        EXPECT_EQ(rig.catalogue->GetDollColor(v.level), v.color);
        EXPECT_EQ(rig.catalogue->GetDollType(v.level), v.type);
    }
}

TEST(DollsManager, RandomSkinUnlocksTheOnlyLockedOne) {
    const int skins = static_cast<int>(Catalogue().skins.size());
    ASSERT_GE(skins, 4);
    // Each skin takes a turn as the only locked one, through both ways of drawing, so the random
    // choice has just one right answer whatever the seed.
    for (int locked = 0; locked < skins; ++locked) {
        for (bool shop : {false, true}) {
            Rig rig({.gravity = false, .seed = static_cast<uint64_t>(locked + 3)});
            for (int i = 0; i < skins; ++i)
                if (i != locked) rig.progress->OpenDollSkin(i);
            // Has to follow the loop above: skipping OpenDollSkin is not enough to leave skin 0
            // locked.
            engine::PreferenceStore::Default().Delete(
                PlayerData::DollSkinKey(locked));  // first run owns skin 0
            // Shows that the setup really left a skin locked; the same call must answer true after
            // the draw.
            EXPECT_FALSE(rig.catalogue->AllSkinsBought());
            engine::LogCapture log;
            shop ? rig.catalogue->GetRandomDollShop() : rig.catalogue->GetRandomDoll();
            EXPECT_TRUE(log.Contains("New doll index is: " + std::to_string(locked)));
            EXPECT_TRUE(rig.progress->DollSkinOpened(locked));
            EXPECT_EQ(rig.progress->GetActiveDollSkin(), locked);
            EXPECT_EQ(rig.catalogue->GetCurrentSkin(), locked);
            EXPECT_TRUE(rig.catalogue->AllSkinsBought());
        }
    }
}

TEST(DollsManager, RandomSkinWithEverySkinOwnedChangesNothing) {
    Rig rig({.gravity = false});
    for (size_t i = 0; i < Catalogue().skins.size(); ++i) rig.progress->OpenDollSkin(static_cast<int>(i));
    // A skin other than 0, so that a fall back to the default would show.
    rig.catalogue->SetActiveSkin(1);
    engine::LogCapture log;
    rig.catalogue->GetRandomDollShop();
    EXPECT_FALSE(log.Contains("New doll index is"));
    EXPECT_EQ(rig.progress->GetActiveDollSkin(), 1);
}

TEST(DollsManager, AllSkinsBoughtWithNoTemplates) {
    engine::World world;
    // Initialize is not called here, so the manager has no skins, and "all bought" holds for an
    // empty set.
    auto& manager = world.CreateObject("c").AddComponent<DollsManager>();
    EXPECT_TRUE(manager.AllSkinsBought());
}

TEST(DollsManager, RandomSkinsAreSpreadOverTheLockedOnes) {
    // Independent draws over three locked skins reach each of them (a fixed seed keeps it stable).
    std::set<int> seen, locked;
    // Three skins stay locked, as noted above, so with 0 and 3 owned the set is {1, 2, 4}.
    for (int i = 0; i < static_cast<int>(Catalogue().skins.size()); ++i)
        if (i != 0 && i != 3) locked.insert(i);
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        Rig rig({.gravity = false, .seed = seed});
        rig.progress->OpenDollSkin(0);
        rig.progress->OpenDollSkin(3);
        engine::LogCapture quiet;
        rig.catalogue->GetRandomDollShop();
        seen.insert(rig.progress->GetActiveDollSkin());
    }
    // Equality checks both directions: a locked skin that is never drawn fails, and so does an
    // owned one that is. With even draws, 30 seeds would miss one of three skins about once in
    // 60,000 tries.
    EXPECT_EQ(seen, locked);
}

}  // namespace

namespace {

using namespace dollrig;

// Levels outside the catalogue never come from play; data that asks for one gets the nearest, logged.
TEST(DollsManager, LevelsOutsideTheCatalogueUseTheNearest) {
    Rig rig({.gravity = false});
    // Levels count from 0, so the highest is one less than their number.
    const int top = rig.catalogue->GetDollsLevels() - 1;
    const std::pair<int, int> table[] = {{-1, 0}, {top + 1, top}, {99, top}};
    for (auto [asked, used] : table) {
        // A new capture for each row, so a message logged for an earlier level cannot satisfy this
        // one.
        engine::LogCapture log;
        EXPECT_EQ(rig.catalogue->GetDollScorePoints(asked), rig.catalogue->GetDollScorePoints(used)) << asked;
        Doll& doll = rig.MakeDoll(asked, {0, 5, 0});
        EXPECT_EQ(doll.GetLevel(), used) << asked;
        EXPECT_TRUE(log.Contains("no doll level " + std::to_string(asked))) << asked;
    }
}

}  // namespace
