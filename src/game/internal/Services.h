#pragma once
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Handle.h"

namespace engine {
class World;
class SceneObject;
class ParticleBurst;
}  // namespace engine

// The service, preference and render calls the game flow makes, in one place, each safe to call when
// its service is missing (a line in the log says so once).
namespace dolljar::services {

// The store page the rate-us controls open (a setting).
void SetStorePageUrl(const std::string& url);
const std::string& StorePageUrl();

void SendLevelStart();
void SendLevelFinish();
void SendLevelFail();
void ShowInterstitial();
bool ShowRewardedAd(int placement);  // false: no ad to show right now
void OpenStorePage();

bool HasPreference(const std::string& key);
void SetPreference(const std::string& key, int value);
void DeletePreference(const std::string& key);
void DeleteAllPreferences();

// The object of the particle effect on the first child of the main camera (a burst's `lifetime` field
// hides the component's own, so the effect is held by its object).
engine::Handle<engine::SceneObject> FindWinParticle(engine::World& world);
void ShowParticle(const engine::Handle<engine::SceneObject>& particle, bool visible);
void PlayParticle(const engine::Handle<engine::SceneObject>& particle);

// Window pixels (origin top-left, y down) of a world point seen by the main camera.
std::optional<glm::vec2> WorldToScreen(engine::World& world, const glm::vec3& point);
// Centre of a widget in window pixels, if the object is a laid-out widget.
std::optional<glm::vec2> WidgetCentre(engine::SceneObject& widget);

}  // namespace dolljar::services
