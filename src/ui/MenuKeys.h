#pragma once

// The preference keys the menus read and write themselves (the player's progress lists them with the
// rest of the persisted format). Switches: 0 or absent = on, anything else = off.
namespace dolljar::menu_keys {

inline constexpr const char* kSoundsMuted = "SoundsMuted";          // 1 = sound effects off
inline constexpr const char* kVibrationsMuted = "VibrationsMuted";  // 1 = haptics off
inline constexpr const char* kReducedMotion = "ReducedMotion";      // 1 = calmer effects
inline constexpr const char* kRateUs = "rateus";          // present once a rate-us link was followed
inline constexpr const char* kBackground = "background";  // background look of this level, 0–3

}  // namespace dolljar::menu_keys
