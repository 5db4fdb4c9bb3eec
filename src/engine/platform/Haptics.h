#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy, Soft };

// Impact haptics: a short rumble on every connected game controller, on device haptics where SDL
// offers them, and in the browser a vibration of the impact's length where the phone has it. Plays are
// remembered (the last kHistory) so tests can see what the game asked for.
class Haptics {
public:
    static constexpr size_t kHistory = 16;

    struct Effect {
        HapticImpact impact;
        float strength;  // 0–1, low-frequency motor
        uint32_t durationMs;
        int devicesReached;  // controllers and haptic devices that took it
    };

    static void Play(HapticImpact impact);
    static const std::vector<Effect>& Recent();  // oldest first
    static void ClearRecent();
    // Strength and duration for an impact (the same table drives every device).
    static Effect Describe(HapticImpact impact);

    // The app calls these once SDL's game controller and haptic subsystems are up / before quitting.
    static void OpenDevices();
    static void CloseDevices();
};

}  // namespace engine
