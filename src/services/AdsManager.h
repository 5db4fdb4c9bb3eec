#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "services/AdMediation.h"
#include "services/ServiceSettings.h"

namespace engine {
class Worker;
}

namespace dolljar {

// Rewarded placement codes, named by the callers that request them.
enum RewardedPlacement : int32_t {
    kPlacementSkipLevel = 1,
    kPlacementLuckyBox = 2,
    kPlacementShopSkin = 3,
};

// The game's only contact with the ad mediation SDK: a banner at the bottom, interstitials no more often
// than the interval timer allows, rewarded ads paid out by placement code. SDK events may come from any
// thread; the handler only queues work on the main-thread queue. Everything else runs on the main thread.
class AdsManager : public engine::Component {
public:
    static constexpr float kFirstInterval = 100.0f;  // seconds after start-up before the first interstitial
    static constexpr float kInterval = 50.0f;  // seconds after any shown ad before the next interstitial
    static constexpr const char* kUserId = "USER_ID";

    static engine::Handle<AdsManager> instance;

    bool interstitialTimerReady = false;
    std::weak_ptr<engine::SequenceState> corutine;  // the running interval timer
    const std::string BannerAdUnitId;
    const std::string InterstitialAdUnitId;
    const std::string RewardedAdUnitId;
    int32_t placement = 0;  // code of the rewarded ad shown last; read when its reward arrives
    bool isFirstSession = true;
    float adTimer = 0.0f;  // seconds of the current interval

    // Without a mediation the local ad network runs with the settings' behaviour on a worker of its own: a
    // background thread, or (headless runs, the browser) a queue drained every frame, so a seed replays.
    explicit AdsManager(std::unique_ptr<AdMediation> mediation = nullptr, ServiceSettings settings = {});
    ~AdsManager() override;

    void ShowInterstitial();
    // False when no rewarded ad is loaded yet (the caller tells the player).
    bool ShowRewardedAd(int placement);
    void ShowBanner();
    void HideBanner();
    void StartIntTimer();
    void StopIntTimer();
    engine::Sequence InterstitialTimer();

    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void ReciveReward();

    AdMediation& Mediation() { return *_mediation; }
    // Consecutive failed loads of a format; sets the back-off of its next retry.
    int FailedLoads(AdFormat format) const { return _failedLoads[Index(format)]; }

protected:
    void OnCreated() override;
    void OnFirstEnabled() override;
    void OnFrame(const engine::FrameTime& time) override;
    void OnImmediateGui() override;
    void OnDestroyed() override;

private:
    static int Index(AdFormat format) { return format == AdFormat::Rewarded ? 1 : 0; }
    void OnSdkInitialized();
    void OnSdkEvent(const AdEvent& event);  // main thread, through the queue
    void RetryLoad(AdFormat format);
    void RestartIntTimer();

    std::unique_ptr<engine::Worker> _worker;  // before the network: it must outlive the network's jobs
    std::unique_ptr<AdMediation> _mediation;
    AdRetrySettings _retry;
    std::string _sdkKey;
    int _failedLoads[2] = {0, 0};  // interstitial, rewarded
    bool _duplicate = false;       // a second manager, leaving at the end of its first frame
};

}  // namespace dolljar
