#include "engine/platform/Haptics.h"

#include <SDL.h>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
struct Devices {
    std::vector<SDL_GameController*> controllers;
    std::vector<SDL_Haptic*> haptics;
    std::vector<Haptics::Effect> recent;
    bool open = false;
};
Devices& D() {
    static Devices devices;
    return devices;
}
}  // namespace

Haptics::Effect Haptics::Describe(HapticImpact impact) {
    // Strength 0–1 and milliseconds, tuned to feel like a phone's impact taps on a controller's motors.
    switch (impact) {
        case HapticImpact::Light:
            return {impact, 0.30f, 40, 0};
        case HapticImpact::Medium:
            return {impact, 0.60f, 60, 0};
        case HapticImpact::Heavy:
            return {impact, 1.00f, 90, 0};
        case HapticImpact::Soft:
            return {impact, 0.45f, 120, 0};
    }
    return {impact, 0.0f, 0, 0};
}

void Haptics::Play(HapticImpact impact) {
    Effect effect = Describe(impact);
    Devices& d = D();
    if (d.open) {
        const auto strength = static_cast<Uint16>(effect.strength * 0xFFFF);
        // Soft impacts lean on the high-frequency motor; the others on the low one.
        const Uint16 high = impact == HapticImpact::Soft ? strength : static_cast<Uint16>(strength / 2);
        for (SDL_GameController* c : d.controllers)
            if (SDL_GameControllerRumble(c, strength, high, effect.durationMs) == 0) ++effect.devicesReached;
        for (SDL_Haptic* h : d.haptics)
            if (SDL_HapticRumblePlay(h, effect.strength, effect.durationMs) == 0) ++effect.devicesReached;
    }
// Inline JavaScript below: the C++ formatter would break it (!== becomes ! ==).
// clang-format off
#ifdef __EMSCRIPTEN__
    // A phone's browser buzzes through the page, once the player has touched it (before that the
    // browser refuses and complains); desktop browsers have no vibrate.
    const int buzzed = EM_ASM_INT({
        try {
            const n = typeof navigator !== 'undefined' ? navigator : null;
            if (!n || !n.vibrate || (n.userActivation && !n.userActivation.hasBeenActive)) return 0;
            return n.vibrate($0) ? 1 : 0;
        } catch (e) {
            return 0;
        }
    }, effect.durationMs);
    effect.devicesReached += buzzed;
#endif
    // clang-format on
    d.recent.push_back(effect);
    if (d.recent.size() > kHistory) d.recent.erase(d.recent.begin());
}

const std::vector<Haptics::Effect>& Haptics::Recent() { return D().recent; }
void Haptics::ClearRecent() { D().recent.clear(); }

void Haptics::OpenDevices() {
    Devices& d = D();
    if (d.open) return;
    d.open = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i))
            if (SDL_GameController* c = SDL_GameControllerOpen(i)) d.controllers.push_back(c);
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            d.haptics.push_back(h);
        else
            SDL_HapticClose(h);
    }
    if (!d.controllers.empty() || !d.haptics.empty())
        LogDebug() << "Haptics: " << d.controllers.size() << " controller(s), " << d.haptics.size()
                   << " haptic device(s)";
}

void Haptics::CloseDevices() {
    Devices& d = D();
    for (SDL_GameController* c : d.controllers) SDL_GameControllerClose(c);
    for (SDL_Haptic* h : d.haptics) SDL_HapticClose(h);
    d.controllers.clear();
    d.haptics.clear();
    d.open = false;
}

}  // namespace engine
