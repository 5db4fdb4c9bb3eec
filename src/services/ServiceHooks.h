#pragma once
#include <functional>
#include <string>

namespace engine {
class Component;
}

namespace dolljar {

enum class HapticType { Light, Medium, Heavy, Soft };

// One haptic as the haptics layer receives it; the options are the same for every effect we play.
struct HapticRequest {
    HapticType type = HapticType::Light;
    bool fallbackToVibration = false;         // devices without haptics stay still rather than buzz
    bool rumbleControllers = true;            // connected game controllers rumble too
    int controllerId = -1;                    // -1: every connected controller
    const engine::Component* host = nullptr;  // the component that hosts any timed work of the effect
};

// What the services need from the game and the app shell: the only road from a service to the game. The
// game root and the app fill these in at start-up. A hook left empty is logged once and skipped (a state
// reader then answers level 0, sound and haptics on).
struct ServiceHooks {
    // Game (src/game, src/dolls).
    std::function<int()> getCurrentLevel;      // PlayerData::GetCurrentLevel
    std::function<bool()> getVibrationsState;  // PlayerData::GetVibrationsState
    std::function<bool()> getAudioState;       // PlayerData::GetAudioState
    std::function<void()> loadNextLevel;       // GameSingleton::LoadNextLevel
    std::function<void()> getRandomDoll;       // DollsManager::GetRandomDoll (lucky box)
    std::function<void()> getRandomDollShop;   // the shop's random skin reward

    // Platform (src/engine/platform).
    std::function<void(const std::string& url)> openUrl;
    std::function<void(const HapticRequest&)> playHaptic;  // empty: engine::Haptics plays it

    static ServiceHooks& Get();
    // Empties every hook (tests, and the app before it tears the game down).
    static void Reset();
    // Logs, once per hook until the next Reset, that `hook` is missing and what is skipped for it.
    static void ReportMissing(const char* service, const char* hook, const char* skipped);
};

}  // namespace dolljar
