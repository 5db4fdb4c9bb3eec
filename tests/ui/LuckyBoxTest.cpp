#include <gtest/gtest.h>

#include "MenuGame.h"
#include "dolls/DollsManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "ui/ChestAnimation.h"
#include "ui/LuckyBoxOffer.h"

namespace {

using dolljar::LuckyBoxOffer;
using menus_test::MenuGame;

// Level index 3 won with the offer every three levels: the lucky box's turn.
struct LuckyBoxGame : MenuGame {
    LuckyBoxGame() : MenuGame(3, 3) {}
    LuckyBoxOffer* WinLevel() {
        h->Manager().Win();
        h->Seconds(2.1f);
        return h->Visible("LuckyBoxScreen") ? h->Manager().GetLuckyBoxOffer() : nullptr;
    }
};

TEST(LuckyBox, OpeningItForTheAdShowsTheWonSkinThenGoesOn) {
    LuckyBoxGame g;
    g.Own({1, 2, 4});  // skin 3 is the one left to win
    LuckyBoxOffer* offer = g.WinLevel();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(g.h->Visible("WinScreen"));
    EXPECT_FALSE(offer->ShowsResult());
    g.h->TapWidget("OpenButton");
    EXPECT_EQ(g.LastRewardedPlacement(), 2);
    EXPECT_FALSE(offer->ShowsResult()) << "no reward yet: the offer stays";
    g.PayReward();
    ASSERT_TRUE(offer->ShowsResult());
    EXPECT_EQ(g.Progress().GetActiveDollSkin(), 3);
    EXPECT_EQ(offer->_winImage->sprite, "dolls/skin3.png") << "the skin just won, not the one worn before";

    g.h->TapWidget("ContinueButton");
    g.h->Frames(1);
    EXPECT_EQ(g.h->Store().Get("GameLevel", 0), 4);
}

TEST(LuckyBox, NoThanksGoesOnAndTheOfferComesOncePerLevel) {
    LuckyBoxGame g;
    ASSERT_NE(g.WinLevel(), nullptr);
    g.h->TapWidget("NoThanksButton");
    g.h->Frames(1);
    EXPECT_EQ(g.h->Store().Get("GameLevel", 0), 4);

    // Back on level index 3 (a fresh start of it), a second win shows the plain screen.
    g.h->Store().Set("GameLevel", 3);
    g.Restart();
    EXPECT_EQ(g.WinLevel(), nullptr);
    EXPECT_TRUE(g.h->Visible("WinScreen"));
}

TEST(LuckyBox, ARewardPaidAfterTheLevelChangedGrantsTheSkinAndShowsNothing) {
    LuckyBoxGame g;
    g.Own({1, 2, 4});
    ASSERT_NE(g.WinLevel(), nullptr);
    g.h->TapWidget("OpenButton");
    g.Restart();  // the player restarted before the ad paid out
    g.PayReward();
    EXPECT_TRUE(g.Progress().DollSkinOpened(3));
    EXPECT_FALSE(g.h->Visible("LuckyBoxScreen"));
    EXPECT_EQ(g.h->Manager().GetLuckyBoxOffer(), nullptr);
}

TEST(LuckyBox, TheChestGrowsFromNothingWhileItTurnsWholeTurns) {
    LuckyBoxGame g;
    engine::SceneObject& object = g.h->world().CreateObject("Chest");
    object.transform().SetLocalScale(glm::vec3(2.0f));
    auto& chest = object.AddComponent<dolljar::ChestAnimation>();
    chest._spinsAmount = 3;
    chest.StartSpin(2.0f);
    EXPECT_EQ(object.transform().LocalScale(), glm::vec3(0.0f));
    // Sampled every frame, the angle about the vertical axis must wrap three times on its way.
    int wraps = 0;
    float last = 0.0f;
    for (int f = 0; f < 125; ++f) {
        g.h->Frames(1);
        const float yaw = object.transform().LocalEulerAngles().y;
        if (yaw + 180.0f < last) ++wraps;
        last = yaw;
    }
    EXPECT_NEAR(object.transform().LocalScale().x, 2.0f, 1e-4f);
    EXPECT_EQ(wraps, 3);
}

}  // namespace
