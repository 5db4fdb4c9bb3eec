/*
 * Sends an effect, once the player's switch allows it, to the playHaptic hook or, when that is
 * empty, to the engine's haptics.
 */
#include "services/VibrationManager.h"

#include "engine/platform/Haptics.h"
#include "services/internal/GameState.h"

namespace dolljar {

engine::Handle<VibrationManager> VibrationManager::vibrationManagerCLs;

void VibrationManager::OnCreated() { vibrationManagerCLs = this; }

void VibrationManager::OnDestroyed() {
    // Cleared only while it still points here, so a newer manager that took over the handle stays
    // registered.
    if (vibrationManagerCLs == this) vibrationManagerCLs.Reset();
}

void VibrationManager::Play(HapticType type) {
    if (!game_state::VibrationsOn()) return;
    const ServiceHooks& hooks = ServiceHooks::Get();
    if (!hooks.playHaptic) {
        // The engine's haptics already rumble every controller and skip plain vibration.
        static constexpr engine::HapticImpact kImpact[] = {
            engine::HapticImpact::Light, engine::HapticImpact::Medium, engine::HapticImpact::Heavy,
            engine::HapticImpact::Soft};
        // Indexed by the enum's value, so the table must keep the order of HapticType: Heavy is 2
        // and picks the third entry.
        engine::Haptics::Play(kImpact[static_cast<int>(type)]);
        return;
    }
    HapticRequest request;
    request.type = type;
    request.host = this;
    hooks.playHaptic(request);
}

}  // namespace dolljar
