#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Worker.h"
#include "services/AdMediation.h"
#include "services/ServiceSettings.h"

namespace dolljar {

// A working ad network inside the game, for desktop, the browser and tests. Loads finish after a random
// delay (unscaled time) and succeed at the fill rate; the load's outcome and every event are produced on
// the worker the network is given, so the game sees events from another thread just as with a phone SDK.
// A shown interstitial or rewarded ad is a full-screen overlay with a countdown and a close button; a
// rewarded ad reports its reward only once watched to the end. The banner is a strip at the bottom.
class LocalAdNetwork : public AdMediation {
public:
    // Runs a job on the network's worker. Empty: jobs run at once on the caller (no threads, the browser).
    using JobPoster = std::function<void(std::function<void()>)>;

    struct ShownAd {
        AdFormat format = AdFormat::Interstitial;
        float secondsLeft = 0.0f;  // of the countdown, unscaled
        bool closable = false;     // the close button works
        bool rewardEarned = false;
    };

    // Posts to an engine worker, which must outlive the network. A single-threaded worker (the browser)
    // raises the network's events when the main loop drains it.
    static JobPoster PostTo(engine::Worker& worker);

    explicit LocalAdNetwork(LocalAdNetworkSettings settings = {}, JobPoster post = {});
    ~LocalAdNetwork() override;

    void SetEventHandler(EventHandler handler) override;
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void Initialize() override;

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& name,
                                 const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, const glm::vec4& color) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;

    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId) override;

    void Update(const engine::FrameTime& time) override;
    void DrawGui() override;

    // The overlay's state and its close button (the player's tap; tests press it directly).
    std::optional<ShownAd> Showing() const;
    bool BannerVisible() const;
    void PressClose();
    // Loads asked for and not yet answered.
    int PendingLoads() const;

private:
    struct Core;
    void Post(std::function<void()> job);

    std::shared_ptr<Core> _core;  // shared with jobs still queued on the worker
};

}  // namespace dolljar
