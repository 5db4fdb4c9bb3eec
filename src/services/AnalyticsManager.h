#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "services/AnalyticsService.h"

namespace dolljar {

// Starts the analytics services and sends the game's events: level progression and advertisements.
// Lives for the whole run; reached through `instance`. Main thread only.
class AnalyticsManager : public engine::Component {
public:
    static engine::Handle<AnalyticsManager> instance;

    // `trackerKey`: 20 decimal digits, a build setting. Without a service the events go to the log only.
    explicit AnalyticsManager(std::unique_ptr<AnalyticsService> service = nullptr,
                              std::string trackerKey = {});
    ~AnalyticsManager() override;

    void SendLevelStart();
    void SendLevelFinish();
    void SendLevelFail();
    void SendAdsInterstitial();
    void SendAdsRewarded(const std::string& placement);
    // A named event with parameters, for reports sent directly ("Level Skip").
    void SendEvent(const std::string& name, const AnalyticsParams& params = {});

    // The game's visibility: hidden pauses all timed and physical motion.
    void OnHideGame(bool isGameShown);

protected:
    void OnCreated() override;
    void OnFirstEnabled() override;

private:
    void SendLevelEvent(ProgressionStatus status);

    std::unique_ptr<AnalyticsService> _service;
    std::string _trackerKey;
    bool _duplicate = false;  // a second manager, leaving at the end of its first frame
};

}  // namespace dolljar
