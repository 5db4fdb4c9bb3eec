/*
 * Builds the full game on a GameHarness with six levels and recording services, then runs one
 * frame so that tests start from a settled screen. Tests drive the game through h, and the helper
 * methods cover what a tap alone cannot do, such as paying a reward or granting skins. The service
 * hooks are shared by the whole process, so they are reset both before the game is built and when
 * it goes.
 */
#pragma once
// The whole game with spies on ads and analytics, for the menus: windows open from the real buttons and
// rewards are paid the way the ad manager pays them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/GameFakes.h"
#include "game/PlayerData.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceHooks.h"
#include "support/GameHarness.h"

namespace menus_test {

struct MenuGame {
    std::vector<std::string> events;
    // The ad recorder writes here through a pointer, so a MenuGame must stay where it was built.
    std::vector<game_test::ShowRecorder::Shown> shown;
    dolljar::AdsManager* ads = nullptr;
    engine::LogCapture log;
    // Declared last and so destroyed first: the game and its services go while the lists and the
    // log they write to still exist.
    std::unique_ptr<testing_support::GameHarness> h;

    explicit MenuGame(std::optional<int> storedLevel = std::nullopt, int luckyBoxInterval = 3,
                      bool playField = true) {
        dolljar::ServiceHooks::Reset();
        testing_support::GameHarness::Options options;
        // Gives level indices 0 to 5, so a stored level of 5 is the last one with its own data.
        for (int i = 0; i < 6; ++i) {
            auto d = testing_support::GameHarness::DollGoal(3, 10, "level_" + std::to_string(i) + ".json");
            d.luckyBoxOfferShowInterval = luckyBoxInterval;
            options.levels.push_back(d);
        }
        options.storedLevel = storedLevel;
        options.build.playField = playField;
        // Adds the services through the harness's hook for work ahead of the game, and keeps the
        // ads manager's address for the reward helpers.
        options.beforeGame = [this](engine::World& world) {
            engine::SceneObject& services = world.CreateObject("Services");
            services.AddComponent<dolljar::MainThreadDispatcher>();
            services.AddComponent<dolljar::AnalyticsManager>(
                std::make_unique<game_test::EventRecorder>(events));
            auto recorder = std::make_unique<game_test::ShowRecorder>();
            recorder->shown = &shown;
            ads = &services.AddComponent<dolljar::AdsManager>(std::move(recorder));
        };
        h = std::make_unique<testing_support::GameHarness>(options);
        h->Frames(1);
    }
    // A destructor's body runs before the members are destroyed, so the hooks are cleared before
    // the game is torn down.
    ~MenuGame() { dolljar::ServiceHooks::Reset(); }

    dolljar::PlayerData& Progress() { return *dolljar::PlayerData::playerDataCls; }
    // The rewarded placement asked for last, or 0.
    int LastRewardedPlacement() const {
        // Walks back from the latest ad and skips other formats. The record only tells that a
        // rewarded ad was shown; the number comes from the manager's current placement.
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->format == dolljar::AdFormat::Rewarded) return ads->placement;
        return 0;
    }
    // The player watched the rewarded ad to its end.
    void PayReward() {
        ads->ReciveReward();
        // Lets two frames pass, so callers can check the reward's effects as soon as this returns.
        h->Frames(2);
    }
    void Own(std::initializer_list<int> skins) {
        for (int skin : skins) Progress().OpenDollSkin(skin);
    }
    void Restart() {
        h->Manager().RestartLevel();
        h->Frames(1);
    }
};

}  // namespace menus_test
