/*
 * Passes the game flow's calls on to the analytics and ad singletons, the preference store, the
 * URL hook and the main camera, and turns an absent target into a skipped call, false, an empty
 * handle or nullopt. The singletons, hook and camera are looked up again on each call, so one that
 * appears later is picked up. The state kept here is the store page link and one warning flag per
 * service. SetStorePageUrl has to run before OpenStorePage has anything to open.
 */
#include "game/internal/Services.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/RectTransform.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/ServiceHooks.h"

namespace dolljar::services {
namespace {

// Built on first use, so the link can be set from another file's static initialiser.
std::string& StoredStorePageUrl() {
    static std::string url;
    return url;
}

// One line per missing service per run, so a test world without ads does not flood the log.
void MissingOnce(bool& said, const char* what) {
    // The flag belongs to the caller, which gives each service its own. It is never reset, so a
    // service that vanishes a second time does so silently.
    if (said) return;
    said = true;
    engine::LogWarning() << what << " is not running; its calls are skipped";
}

AnalyticsManager* Analytics() {
    static bool said = false;
    if (!AnalyticsManager::instance) MissingOnce(said, "analytics");
    return AnalyticsManager::instance.Get();
}

AdsManager* Ads() {
    static bool said = false;
    if (!AdsManager::instance) MissingOnce(said, "the ad manager");
    return AdsManager::instance.Get();
}

}  // namespace

const std::string& StorePageUrl() { return StoredStorePageUrl(); }

void SetStorePageUrl(const std::string& url) { StoredStorePageUrl() = url; }

void SendLevelStart() {
    if (auto* a = Analytics()) a->SendLevelStart();
}
void SendLevelFinish() {
    if (auto* a = Analytics()) a->SendLevelFinish();
}
void SendLevelFail() {
    if (auto* a = Analytics()) a->SendLevelFail();
}
void ShowInterstitial() {
    if (auto* ads = Ads()) ads->ShowInterstitial();
}
// False covers both a missing manager and an ad that was not shown; callers cannot tell them
// apart.
bool ShowRewardedAd(int placement) {
    auto* ads = Ads();
    return ads && ads->ShowRewardedAd(placement);
}

void OpenStorePage() {
    auto& open = ServiceHooks::Get().openUrl;
    // Calling an empty std::function throws, so the opener is checked as well as the link. This
    // warning repeats on each failed call.
    if (StoredStorePageUrl().empty() || !open) {
        engine::LogWarning() << "rate us: no store page link or no URL opener";
        return;
    }
    open(StoredStorePageUrl());
}

bool HasPreference(const std::string& key) { return engine::PreferenceStore::Default().Has(key); }
void SetPreference(const std::string& key, int value) { engine::PreferenceStore::Default().Set(key, value); }
void DeletePreference(const std::string& key) { engine::PreferenceStore::Default().Delete(key); }
void DeleteAllPreferences() { engine::PreferenceStore::Default().DeleteAll(); }

engine::Handle<engine::SceneObject> FindWinParticle(engine::World& world) {
    engine::Camera* camera = engine::Camera::Main(world);
    // The child count is tested first because GetChild(0) needs a child to return.
    if (!camera || camera->transform().ChildCount() == 0) {
        engine::LogWarning() << "win effect: the main camera has no first child with a particle burst";
        return {};
    }
    engine::SceneObject& child = camera->transform().GetChild(0).sceneObject();
    if (!child.GetComponent<engine::ParticleBurst>()) {
        engine::LogWarning() << "win effect: '" << child.Name() << "' has no particle burst";
        return {};
    }
    return &child;
}

void ShowParticle(const engine::Handle<engine::SceneObject>& particle, bool visible) {
    if (particle) particle->SetActive(visible);
}

void PlayParticle(const engine::Handle<engine::SceneObject>& particle) {
    if (!particle) return;
    if (auto* burst = particle->GetComponent<engine::ParticleBurst>()) burst->Play();
}

std::optional<glm::vec2> WorldToScreen(engine::World& world, const glm::vec3& point) {
    engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return std::nullopt;
    const glm::vec3 screen = camera->WorldToScreenPoint(point);
    // A point level with or behind the camera has no usable place on screen, so its x and y are
    // dropped.
    if (screen.z <= 0.0f) return std::nullopt;
    return glm::vec2(screen.x, screen.y);
}

std::optional<glm::vec2> WidgetCentre(engine::SceneObject& widget) {
    auto* rect = widget.GetComponent<engine::ui::RectTransform>();
    // A hidden widget gives nullopt even though its rectangle still exists.
    if (!rect || !widget.ActiveInHierarchy()) return std::nullopt;
    return rect->ScreenRect().Center();
}

}  // namespace dolljar::services
