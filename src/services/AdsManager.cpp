/*
 * Drives banner, interstitial and rewarded ads from SDK start-up to payout. SDK events pass
 * through a handler that drops the uninteresting ones and queues the rest for the main thread,
 * where they trigger loads, retries and rewards. Once an ad is hidden or fails to display, the
 * next one is loaded. A separate interval timer gates interstitials and starts over after either
 * kind of full-screen ad is shown. A rewarded request stores its placement code, which is read
 * back when the reward event arrives.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Worker.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "services/AnalyticsManager.h"
#include "services/LocalAdNetwork.h"
#include "services/MainThreadDispatcher.h"
#include "services/internal/GameState.h"

namespace dolljar {

namespace {

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "unknown";
}

// Returns null after a warning when no manager is live, so callers must test the result. Missing
// analytics never stops an ad or a payout.
AnalyticsManager* Analytics() {
    if (!AnalyticsManager::instance)
        engine::LogWarning() << "AdsManager: no AnalyticsManager is live; the ad event is not reported";
    return AnalyticsManager::instance.Get();
}

}  // namespace

engine::Handle<AdsManager> AdsManager::instance;

// A mediation passed in is used as it is and no worker is created, which is why OnFrame tests
// _worker. Otherwise the worker has to exist before the network, whose jobs are posted to it.
AdsManager::AdsManager(std::unique_ptr<AdMediation> mediation, ServiceSettings settings)
    : BannerAdUnitId(settings.bannerAdUnitId),
      InterstitialAdUnitId(settings.interstitialAdUnitId),
      RewardedAdUnitId(settings.rewardedAdUnitId),
      _retry(settings.retry),
      _sdkKey(std::move(settings.sdkKey)) {
    if (mediation) {
        _mediation = std::move(mediation);
        return;
    }
    const auto mode =
        engine::IsHeadless() ? engine::Worker::Mode::SingleThreaded : engine::Worker::Mode::Background;
    _worker = std::make_unique<engine::Worker>("ads", mode);
    _mediation = std::make_unique<LocalAdNetwork>(settings.localNetwork, LocalAdNetwork::PostTo(*_worker));
}

// Runs before the members are destroyed, so events raised while the network shuts down no longer
// reach the handler.
AdsManager::~AdsManager() { _mediation->SetEventHandler({}); }

// The first manager wins. A later one removes its whole scene object, but that is not immediate,
// so _duplicate keeps OnFirstEnabled from starting a second SDK session in the meantime.
void AdsManager::OnCreated() {
    if (instance) {
        _duplicate = true;
        world().Destroy(sceneObject());
        return;
    }
    instance = this;
    sceneObject().KeepAcrossSceneLoads();
}

// The handler goes in before Initialize, or the Initialized event that starts all loading could be
// missed. The interval timer does not wait for the SDK; its first 100 seconds count from here.
void AdsManager::OnFirstEnabled() {
    if (_duplicate) return;
    // Called on the SDK's threads: a copy of a handle is all it touches; the queue does the rest.
    engine::Handle<AdsManager> self(this);
    _mediation->SetEventHandler([self](const AdEvent& event) {
        switch (event.type) {
            case AdEventType::Displayed:
            case AdEventType::Clicked:
            case AdEventType::RevenuePaid:
                return;  // nothing to do
            default:
                break;
        }
        // The event is captured by value because the reference may be gone by the time the job
        // runs. The manager may be gone too; the handle then gives null and the event is dropped.
        MainThreadDispatcher::Enqueue([self, event] {
            if (AdsManager* manager = self.Get()) manager->OnSdkEvent(event);
        });
    });
    _mediation->SetSdkKey(_sdkKey);
    _mediation->SetUserId(kUserId);
    _mediation->Initialize();
    StartIntTimer();
}

void AdsManager::OnFrame(const engine::FrameTime& time) {
    _mediation->Update(time);
    if (_worker) _worker->Drain();  // a single-threaded worker's jobs run here; a threaded one ignores it
}

void AdsManager::OnImmediateGui() { _mediation->DrawGui(); }

void AdsManager::OnDestroyed() {
    _mediation->SetEventHandler({});
    // A duplicate being destroyed must not clear the handle to the manager that stays.
    if (instance == this) instance.Reset();
}

void AdsManager::OnSdkEvent(const AdEvent& event) {
    switch (event.type) {
        case AdEventType::Initialized:
            OnSdkInitialized();
            break;
        case AdEventType::Loaded:
            // A success resets the back-off, so the next failure waits only the first delay again.
            if (event.format != AdFormat::Banner) _failedLoads[Index(event.format)] = 0;
            break;
        case AdEventType::LoadFailed:
            if (event.format != AdFormat::Banner) RetryLoad(event.format);
            break;
        // Either way the loaded ad is used up, so the next one is requested now to be ready in
        // time.
        case AdEventType::DisplayFailed:
        case AdEventType::Hidden:
            if (event.format == AdFormat::Interstitial) LoadInterstitial();
            if (event.format == AdFormat::Rewarded) LoadRewardedAd();
            break;
        case AdEventType::RewardReceived:
            ReciveReward();
            break;
        default:
            break;
    }
}

void AdsManager::OnSdkInitialized() {
    engine::LogDebug() << "AdsManager: advertising SDK initialised";
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

// The banner is created first, since the later calls address it by its ad unit id.
void AdsManager::InitializeBannerAds() {
    _mediation->CreateBanner(BannerAdUnitId, BannerPosition::BottomCenter);
    _mediation->SetBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "false");
    _mediation->SetBannerBackgroundColor(BannerAdUnitId, {0.0f, 0.0f, 0.0f, 1.0f});
    ShowBanner();
}

void AdsManager::InitializeInterstitialAds() { LoadInterstitial(); }
void AdsManager::InitializeRewardedAds() { LoadRewardedAd(); }

void AdsManager::LoadInterstitial() { _mediation->Load(AdFormat::Interstitial, InterstitialAdUnitId); }
void AdsManager::LoadRewardedAd() { _mediation->Load(AdFormat::Rewarded, RewardedAdUnitId); }

void AdsManager::ShowBanner() { _mediation->ShowBanner(BannerAdUnitId); }
void AdsManager::HideBanner() { _mediation->HideBanner(BannerAdUnitId); }

// The counter is read before it is raised, so the first failure has exponent 0. With a first delay
// of 2 s and a maximum of 60 s the waits are 2, 4, 8, 16, 32, 60, 60. Capping the exponent at 30
// keeps the power finite however long the outage lasts.
void AdsManager::RetryLoad(AdFormat format) {
    // Exponential back-off, so a network that is down is not asked every frame yet comes back by itself.
    const int failures = _failedLoads[Index(format)]++;
    const float delay =
        std::min(_retry.maxDelaySeconds,
                 _retry.firstDelaySeconds * std::pow(2.0f, static_cast<float>(std::min(failures, 30))));
    engine::LogWarning() << "AdsManager: " << FormatName(format) << " ad failed to load; retrying in "
                         << delay << " s";
    // Unscaled time keeps the retry running while AnalyticsManager::OnHideGame has the time scale
    // at 0.
    InvokeAfter(
        delay,
        [this, format] {
            if (format == AdFormat::Interstitial)
                LoadInterstitial();
            else
                LoadRewardedAd();
        },
        engine::Clock::Unscaled);
}

// The first-session flag falls when the wait begins, not when it ends. A rewarded ad shown 20 s
// into the first wait therefore restarts the timer with 50 s, not 100.
engine::Sequence AdsManager::InterstitialTimer() {
    interstitialTimerReady = false;
    if (isFirstSession) {
        adTimer = kFirstInterval;
        isFirstSession = false;
    } else {
        adTimer = kInterval;
    }
    co_await engine::WaitSeconds{adTimer};
    interstitialTimerReady = true;
}

// Does not stop a timer that is already running, and corutine tracks just the newest. Use
// RestartIntTimer when one may be active.
void AdsManager::StartIntTimer() { corutine = StartSequence(InterstitialTimer()); }
void AdsManager::StopIntTimer() { StopSequence(corutine); }

void AdsManager::RestartIntTimer() {
    StopIntTimer();
    StartIntTimer();
}

// When no ad is loaded the timer is left alone, so interstitialTimerReady stays true and a later
// call can show one without another wait.
void AdsManager::ShowInterstitial() {
    if (!interstitialTimerReady) return;
    if (!_mediation->IsReady(AdFormat::Interstitial, InterstitialAdUnitId)) return;
    _mediation->Show(AdFormat::Interstitial, InterstitialAdUnitId);
    if (AnalyticsManager* analytics = Analytics()) analytics->SendAdsInterstitial();
    RestartIntTimer();
}

bool AdsManager::ShowRewardedAd(int placementCode) {
    if (!_mediation->IsReady(AdFormat::Rewarded, RewardedAdUnitId)) {
        engine::LogDebug() << "REW not loaded";
        return false;
    }
    // Stored before Show, because ReciveReward picks the payout from it.
    placement = placementCode;
    _mediation->Show(AdFormat::Rewarded, RewardedAdUnitId);
    RestartIntTimer();  // no interstitial right after a rewarded ad
    return true;
}

// Each payout comes first and is reported only if it succeeded. The skip event reads the stored
// level after the next level was requested.
void AdsManager::ReciveReward() {
    switch (placement) {
        case kPlacementSkipLevel: {
            if (!game_state::LoadNextLevel()) return;
            AnalyticsManager* analytics = Analytics();
            if (!analytics) return;
            analytics->SendAdsRewarded("Skip level");
            analytics->SendEvent("Level Skip", {{"Level", static_cast<int64_t>(game_state::StoredLevel())}});
            break;
        }
        case kPlacementLuckyBox:
            if (!game_state::GetRandomDoll()) return;
            if (AnalyticsManager* analytics = Analytics()) analytics->SendAdsRewarded("Lucky Box");
            break;
        case kPlacementShopSkin:
            if (!game_state::GetRandomDollShop()) return;
            if (AnalyticsManager* analytics = Analytics()) analytics->SendAdsRewarded("Shop Skin");
            break;
        default:
            break;  // unknown codes pay nothing and report nothing
    }
}

}  // namespace dolljar
