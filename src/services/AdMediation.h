#pragma once
#include <functional>
#include <glm/vec4.hpp>
#include <string>

namespace engine {
struct FrameTime;
}

namespace dolljar {

enum class AdFormat { Banner, Interstitial, Rewarded };

enum class AdEventType {
    Initialized,  // the whole SDK; `format` and `adUnitId` are meaningless
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Hidden,
    RewardReceived,
    RevenuePaid,
};

struct AdEvent {
    AdEventType type = AdEventType::Initialized;
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    std::string detail;  // why a load or display failed; empty otherwise
};

enum class BannerPosition { TopCenter, BottomCenter };

// The advertising mediation SDK as the game sees it. Every call is made on the main thread; events may
// arrive on any thread, so a handler must do nothing but hand the work to the main-thread queue.
class AdMediation {
public:
    using EventHandler = std::function<void(const AdEvent&)>;

    virtual ~AdMediation() = default;

    // Set before Initialize; an empty handler stops all further events (the receiver is going away).
    virtual void SetEventHandler(EventHandler handler) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void Initialize() = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& name,
                                         const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, const glm::vec4& color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    // Interstitial and rewarded ads: one load yields at most one show.
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void Show(AdFormat format, const std::string& adUnitId) = 0;

    // For in-game implementations: advance their clocks and draw their overlays. A phone SDK has its own.
    virtual void Update(const engine::FrameTime&) {}
    virtual void DrawGui() {}
};

}  // namespace dolljar
