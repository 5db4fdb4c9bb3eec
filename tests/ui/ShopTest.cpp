/*
 * Plays the doll skin shop through the menu as a player would: tap the button that opens it, click
 * a slot or ask for a rewarded ad, then compare the slots and the stored progress with what is
 * expected. ShopGame holds the running game and reduces the row of slots to a short string, so a
 * whole shop state is checked in one line. Where a test restarts the level and then opens the
 * shop, it closes the rating prompt again first.
 */
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "throwing/Spawner.h"
#include "ui/DollSkinShop.h"
#include "ui/DollSkinShopPopUp.h"
#include "ui/DollSkinSlot.h"

namespace {

using dolljar::DollSkinShop;
using dolljar::DollSkinSlot;
using dolljar::DollsManager;
using menus_test::MenuGame;

constexpr int kSkins = 5;  // the shipped catalogue's skins

// The shop opened from its button on the fifth level, where the button shows.
struct ShopGame : MenuGame {
    // Levels count from zero here, so 4 is the fifth level.
    ShopGame() : MenuGame(4) {
        h->TapWidget("RateUsCloseButton");  // the fifth level asks for a rating first
    }
    DollSkinShop& Open() {
        h->TapWidget("SkinsButton");
        EXPECT_TRUE(h->Manager().SkinsOpen());
        return *h->Manager().GetSkinShop()->GetShop();
    }
    DollSkinShop& Shop() { return *h->Manager().GetSkinShop()->GetShop(); }
    // The highlight is tested before the lock, so a highlighted slot reads 'A' whatever its lock
    // says. The row is read from the shop that is current at the call, so it stays right after a
    // reward has replaced the window.
    std::string Slots() {
        std::string row;
        for (int i = 0; i < Shop().SlotCount(); ++i) {
            DollSkinSlot& slot = *Shop().GetSlot(i);
            row += slot.IsHighlighted() ? 'A' : slot.IsLocked() ? 'L' : 'o';
        }
        return row;
    }
};

// 'A' active (highlighted, owned), 'o' owned, 'L' locked.
TEST(SkinShop, SlotsShowTheOwnedSkinsLockedOnesAndTheActiveOneAlone) {
    struct Case {
        std::vector<int> owned;  // besides skin 0, owned from the first run
        int active;
        const char* slots;
    };
    // In the second row skins 0, 2 and 4 are owned and 2 is active: slot 0 gives 'o', 1 'L', 2
    // 'A', 3 'L' and 4 'o', hence "oLALo".
    const Case cases[] = {
        {{}, 0, "ALLLL"},
        {{2, 4}, 2, "oLALo"},
        {{1, 2, 3, 4}, 4, "ooooA"},
        {{3}, 9, "oLLoL"},  // a stored skin with no slot lights none
    };
    for (const Case& c : cases) {
        ShopGame g;
        for (int skin : c.owned) g.Progress().OpenDollSkin(skin);
        g.Progress().SetActiveDollSkin(c.active);
        g.Restart();
        g.h->TapWidget("RateUsCloseButton");
        DollSkinShop& shop = g.Open();
        // Stops the test on a wrong count, because the loop below reads slots 0 to 4.
        ASSERT_EQ(shop.SlotCount(), kSkins);
        EXPECT_EQ(g.Slots(), c.slots) << "active " << c.active;
        for (int i = 0; i < kSkins; ++i)
            EXPECT_EQ(shop.GetSlot(i)->ItemImage->sprite, "dolls/skin" + std::to_string(i) + ".png");
    }
}

TEST(SkinShop, ChoosingAnOwnedSkinMovesTheHighlightAndDressesTheNextDoll) {
    ShopGame g;
    g.Own({3});
    DollSkinShop& shop = g.Open();
    shop.GetSlot(1)->GetButton()->Click();  // locked: nothing
    EXPECT_EQ(g.Slots(), "ALLoL");
    shop.GetSlot(3)->GetButton()->Click();
    EXPECT_EQ(g.Slots(), "oLLAL");
    EXPECT_EQ(g.Progress().GetActiveDollSkin(), 3);

    g.h->Manager().GetSkinShop()->Cross->Click();
    g.h->Frames(1);
    g.Open();
    EXPECT_EQ(g.Slots(), "oLLAL") << "reopened as it was left";
    g.h->Manager().GetSkinShop()->Cross->Click();
    g.h->Frames(1);
    g.h->Manager().StartGame();
    g.h->Seconds(0.5f);
    // The cast gives null when the spawner's entity is no Doll, so the pointer is asserted before
    // its skin is read.
    auto* doll = dynamic_cast<dolljar::Doll*>(g.h->Manager().GetSpawner()->GetThrowableEntity());
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->GetSkinView().index, 3);
}

TEST(SkinShop, TheRewardOpensALockedSkinWearsItAndShowsItInAFreshShop) {
    ShopGame g;
    // With one skin left the random draw has a single possible result, so the test can name it.
    g.Own({1, 2, 4});  // only skin 3 is left to win
    g.Restart();
    g.h->TapWidget("RateUsCloseButton");
    g.Open();
    engine::Handle<dolljar::DollSkinShopPopUp> first = g.h->Manager().GetSkinShop();
    g.h->TapWidget("RandomSkinButton");
    // This 3 is the ad placement, not the skin index that the checks below also expect to be 3.
    EXPECT_EQ(g.LastRewardedPlacement(), 3);
    g.PayReward();
    EXPECT_TRUE(g.log.Contains("New doll index is: 3"));
    EXPECT_TRUE(g.Progress().DollSkinOpened(3));
    EXPECT_EQ(g.Progress().GetActiveDollSkin(), 3);
    ASSERT_TRUE(g.h->Manager().SkinsOpen());
    EXPECT_NE(g.h->Manager().GetSkinShop(), first.Get()) << "a fresh window";
    EXPECT_FALSE(first->sceneObject().ActiveSelf()) << "the old one is hidden";
    EXPECT_EQ(g.Slots(), "oooAo");
    EXPECT_FALSE(g.Shop()._rewardButton->sceneObject().ActiveSelf()) << "nothing left to win";
}

TEST(SkinShop, ARewardWithNothingLeftToWinGrantsNothingAndKeepsTheActiveSkin) {
    ShopGame g;
    g.Own({1, 2, 3, 4});
    g.Progress().SetActiveDollSkin(2);
    g.Restart();
    g.h->TapWidget("RateUsCloseButton");
    g.Open();
    EXPECT_FALSE(g.Shop()._rewardButton->sceneObject().ActiveSelf());
    // The ad was asked for before the last skin was won elsewhere, and pays out now.
    g.ads->ShowRewardedAd(3);
    g.PayReward();
    EXPECT_TRUE(g.log.Contains("every skin is already owned"));
    EXPECT_EQ(g.Progress().GetActiveDollSkin(), 2);
    // The running manager is checked as well as the stored progress, since the two could disagree.
    EXPECT_EQ(DollsManager::dollsManagerCls->GetCurrentSkin(), 2);
}

TEST(SkinShop, ARewardPaidAfterTheLevelChangedGrantsTheSkinAndOpensNoShop) {
    ShopGame g;
    g.Own({1, 2, 4});
    g.Restart();
    g.h->TapWidget("RateUsCloseButton");
    g.Open();
    g.h->TapWidget("RandomSkinButton");
    // The restart falls between the request and the payout, so the reward arrives in a level whose
    // shop was never opened.
    g.Restart();  // the player left before the ad paid out
    g.PayReward();
    EXPECT_TRUE(g.Progress().DollSkinOpened(3));
    EXPECT_EQ(g.Progress().GetActiveDollSkin(), 3);
    EXPECT_FALSE(g.h->Manager().SkinsOpen()) << "the new level opens no shop by itself";
}

}  // namespace
