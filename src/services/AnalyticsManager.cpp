/*
 * Forwards game events to an analytics service and keeps one manager live across scene loads.
 * Level and ad reports are turned into named events here, so callers need not know the wording.
 */
#include "services/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "services/JsonLinesAnalytics.h"
#include "services/internal/GameState.h"

namespace dolljar {

engine::Handle<AnalyticsManager> AnalyticsManager::instance;

// Without a service, a JsonLinesAnalytics is created, so _service is never null after
// construction.
AnalyticsManager::AnalyticsManager(std::unique_ptr<AnalyticsService> service, std::string trackerKey)
    : _service(service ? std::move(service) : std::make_unique<JsonLinesAnalytics>(std::filesystem::path{})),
      _trackerKey(std::move(trackerKey)) {}

AnalyticsManager::~AnalyticsManager() = default;

// The first manager wins. A later one is flagged as well as destroyed, so OnFirstEnabled does not
// start progression for it.
void AnalyticsManager::OnCreated() {
    if (instance) {
        _duplicate = true;
        world().Destroy(sceneObject());
    } else {
        instance = this;
        sceneObject().KeepAcrossSceneLoads();
    }
    _service->InitializeTracker(_trackerKey);
}

void AnalyticsManager::OnFirstEnabled() {
    if (!_duplicate) _service->InitializeProgression();
}

void AnalyticsManager::SendLevelStart() { SendLevelEvent(ProgressionStatus::Start); }
void AnalyticsManager::SendLevelFinish() { SendLevelEvent(ProgressionStatus::Complete); }
void AnalyticsManager::SendLevelFail() { SendLevelEvent(ProgressionStatus::Fail); }

void AnalyticsManager::SendAdsInterstitial() { SendEvent("ADS Intersitial watched"); }

void AnalyticsManager::SendAdsRewarded(const std::string& placement) {
    SendEvent("ADS Rewarded watched", {{"Placement", placement}});
}

void AnalyticsManager::SendEvent(const std::string& name, const AnalyticsParams& params) {
    _service->SendEvent(name, params);
}

// Hiding the game sets the time scale to 0, which freezes everything on scaled time; showing it
// restores 1.
void AnalyticsManager::OnHideGame(bool isGameShown) { world().SetTimeScale(isGameShown ? 1.0f : 0.0f); }

// Stored levels count from 0 and reports from 1: stored level 0 is sent as "Level 1".
void AnalyticsManager::SendLevelEvent(ProgressionStatus status) {
    _service->SendProgression(status, "Level " + std::to_string(game_state::StoredLevel() + 1));
}

}  // namespace dolljar
