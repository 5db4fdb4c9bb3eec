/*
 * Checks which of the four background looks a level wears, and when that look is kept, replaced or
 * drawn anew. Look i is made of colours 2i and 2i + 1 and pattern i, and its index is stored under
 * "background". Tests change the store, call SetBackGroundColor and compare what the renderers
 * show, through LookOf, with the manager's own tables.
 */
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "ui/BackgroundManager.h"

namespace {

using dolljar::BackgroundManager;
using menus_test::MenuGame;

struct Look {
    int index;
    glm::vec4 first, second;
    std::shared_ptr<engine::Material> pattern;
};

// Reads the colours from the backdrop's material and the pattern from the plane, so the tests see
// what is applied and not only the index.
Look LookOf(testing_support::GameHarness& h) {
    BackgroundManager& bg = *h.Manager().GetBackgroundManager();
    engine::MeshRenderer& backdrop = *bg.GetComponent<engine::MeshRenderer>();
    return {bg.GetIndex(), backdrop.GetMaterial().GetColor(BackgroundManager::kFirstColor),
            backdrop.GetMaterial().GetColor(BackgroundManager::kSecondColor), bg._plane->SharedMaterial()};
}

TEST(Background, TheFirstLevelWearsLookZeroAndLeavesTheStoredLookAlone) {
    MenuGame g(0);
    // A stored 2 differs from the expected 0, so reading the store by mistake would show.
    g.h->Store().Set("background", 2);
    g.h->Manager().GetBackgroundManager()->SetBackGroundColor();
    const Look look = LookOf(*g.h);
    const BackgroundManager& bg = *g.h->Manager().GetBackgroundManager();
    EXPECT_EQ(look.index, 0);
    EXPECT_EQ(look.first, bg.colors[0]);
    EXPECT_EQ(look.second, bg.colors[1]);
    EXPECT_EQ(g.h->Store().Get("background", -1), 2);
}

TEST(Background, LaterLevelsKeepTheirStoredLookAndTreatAnUnknownOneAsAbsent) {
    struct Case {
        std::optional<int> stored;
        std::optional<int> look;  // empty: any of the four, then stored
    };
    // The valid looks are 0 to 3. Both 7 and -1 are out of range and count as nothing stored, so
    // they accept any look, like the empty case.
    const Case cases[] = {
        {2, 2}, {0, 0}, {3, 3}, {std::nullopt, std::nullopt}, {7, std::nullopt}, {-1, std::nullopt}};
    for (const Case& c : cases) {
        MenuGame g(2);
        if (c.stored)
            g.h->Store().Set("background", *c.stored);
        else
            g.h->Store().Delete("background");
        // The game has already run a frame by now, so the store is changed first and the look
        // applied again by this call.
        g.h->Manager().GetBackgroundManager()->SetBackGroundColor();
        const Look look = LookOf(*g.h);
        const BackgroundManager& bg = *g.h->Manager().GetBackgroundManager();
        if (c.look) {
            EXPECT_EQ(look.index, *c.look);
        }
        ASSERT_GE(look.index, 0);
        ASSERT_LT(look.index, 4);
        // Holds for read and drawn looks alike: a stored 2 stays 2, while a stored 7 is
        // overwritten by the index drawn.
        EXPECT_EQ(g.h->Store().Get("background", -1), look.index) << "stored " << c.stored.value_or(-99);
        // Look 2, for example, takes colours 4 and 5 and pattern 2.
        EXPECT_EQ(look.first, bg.colors[static_cast<size_t>(2 * look.index)]);
        EXPECT_EQ(look.second, bg.colors[static_cast<size_t>(2 * look.index + 1)]);
        // Compares shared pointers, so it must be the very same material, not an equal copy.
        EXPECT_EQ(look.pattern, bg.patterns[static_cast<size_t>(look.index)]);

        g.h->Manager().GetBackgroundManager()->SetBackGroundColor();
        EXPECT_EQ(LookOf(*g.h).index, look.index) << "a second call keeps the look";
    }
}

TEST(Background, ARestartKeepsTheLookAndAWinDrawsANewOne) {
    MenuGame g(2);
    g.h->TapPlayField();
    const int look = LookOf(*g.h).index;
    g.Restart();
    EXPECT_EQ(LookOf(*g.h).index, look);
    g.h->Manager().Win();
    g.h->Seconds(2.1f);
    // Winning removes the stored look; a new one is stored only once the next level is up, as the
    // check after the button shows.
    EXPECT_FALSE(g.h->Store().Has("background"));
    g.h->TapWidget("NextLevelButton");
    g.h->Frames(1);
    EXPECT_TRUE(g.h->Store().Has("background")) << "the next level drew and stored its own look";
}

}  // namespace
