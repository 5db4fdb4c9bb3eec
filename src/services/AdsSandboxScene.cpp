/*
 * Sets up a small scene for trying out ads by hand. One object carries the dispatcher, analytics,
 * the ads manager and a panel that draws two request buttons and a status text. A tap goes to the
 * ads manager, and a rewarded payout comes back through the service hooks, which the panel fills
 * with a counter when the game has not set them.
 */
#include "services/AdsSandboxScene.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/ImmediateButton.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LocalAdNetwork.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceHooks.h"

namespace dolljar {

namespace {

// Buttons for each request and a line of state; payouts are counted here instead of changing levels.
class AdsSandboxPanel : public engine::Component {
protected:
    // Looks for the manager on its own object, so BuildAdsSandbox has to add AdsManager before
    // this panel.
    void OnCreated() override {
        _ads = GetComponent<AdsManager>();
        // The sandbox's own stand-ins for the game's payouts, only where the game has set none.
        ServiceHooks& hooks = ServiceHooks::Get();
        // Both hooks must be empty. If the game has set either one, the pair is left untouched and
        // _payouts stays 0.
        if (!hooks.loadNextLevel && !hooks.getCurrentLevel) {
            _ownsHooks = true;
            hooks.loadNextLevel = [this] { ++_payouts; };
            hooks.getCurrentLevel = [this] { return _payouts; };
        }
    }
    void OnDestroyed() override {
        // Clears the hooks only if this panel set them, so the game's own survive.
        if (!_ownsHooks) return;
        ServiceHooks::Get().loadNextLevel = nullptr;  // they point at this panel
        ServiceHooks::Get().getCurrentLevel = nullptr;
    }
    void OnImmediateGui() override {
        if (!_ads || !ImGui::GetCurrentContext()) return;
        // Null when another mediation is in use. The buttons still work then, but both loaded
        // states read "no".
        auto* network = dynamic_cast<LocalAdNetwork*>(&_ads->Mediation());
        if (network && network->Showing()) return;  // the ad covers the panel and takes every tap
        const ImVec2 screen = ImGui::GetIO().DisplaySize;
        // On a 1080 x 1920 display the buttons are 648 x 134.4 and start at x = 216. The first is
        // at y = 480, the second 1.5 heights lower at 681.6.
        const glm::vec2 size{screen.x * 0.6f, std::max(48.0f, screen.y * 0.07f)};  // finger-sized
        const float x = (screen.x - size.x) * 0.5f;
        if (engine::ui::ImmediateButton(engine::ui::UiRect::FromPositionSize({x, screen.y * 0.25f}, size),
                                        "Interstitial"))
            _ads->ShowInterstitial();
        if (engine::ui::ImmediateButton(
                engine::ui::UiRect::FromPositionSize({x, screen.y * 0.25f + size.y * 1.5f}, size),
                "Rewarded: skip level"))
            _ads->ShowRewardedAd(kPlacementSkipLevel);

        char line[160];
        // snprintf cuts the text off at the buffer's size rather than writing past it.
        std::snprintf(
            line, sizeof line, "interstitial: %s, loaded: %s\nrewarded loaded: %s, payouts: %d",
            _ads->interstitialTimerReady ? "allowed" : "held back",
            network && network->IsReady(AdFormat::Interstitial, _ads->InterstitialAdUnitId) ? "yes" : "no",
            network && network->IsReady(AdFormat::Rewarded, _ads->RewardedAdUnitId) ? "yes" : "no", _payouts);
        ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), std::max(14.0f, screen.y * 0.018f),
                                                {screen.x * 0.04f, screen.y * 0.16f},
                                                IM_COL32(255, 255, 255, 255), line);
    }

private:
    engine::Handle<AdsManager> _ads;
    int _payouts = 0;
    bool _ownsHooks = false;
};

void BuildAdsSandbox(engine::World& world) {
    engine::SceneObject& services = world.CreateObject("Ads sandbox");
    services.AddComponent<MainThreadDispatcher>();
    services.AddComponent<AnalyticsManager>();  // events to the log only
    ServiceSettings settings;
    settings.localNetwork.interstitialSeconds = 3.0f;
    settings.localNetwork.rewardedSeconds = 5.0f;
    // The null mediation makes the manager create its LocalAdNetwork, which takes the durations
    // set above.
    services.AddComponent<AdsManager>(nullptr, settings);
    services.AddComponent<AdsSandboxPanel>();
}

}  // namespace

void RegisterAdsSandboxScene(engine::World& world) { world.RegisterScene(kAdsSandboxScene, BuildAdsSandbox); }

}  // namespace dolljar
