#include "services/VibrationManager.h"

namespace dolljar {

engine::Handle<VibrationManager> VibrationManager::vibrationManagerCLs;

void VibrationManager::OnCreated() { vibrationManagerCLs = this; }

void VibrationManager::OnDestroyed() {
    if (vibrationManagerCLs == this) vibrationManagerCLs.Reset();
}

void VibrationManager::Play(HapticType type) {
    const ServiceHooks& hooks = ServiceHooks::Get();
    if (!hooks.getVibrationsState) {
        ServiceHooks::ReportMissing("VibrationManager", "getVibrationsState",
                                    "haptics play as if switched on");
    } else if (!hooks.getVibrationsState()) {
        return;
    }
    if (!hooks.playHaptic) {
        ServiceHooks::ReportMissing("VibrationManager", "playHaptic", "no haptic is played");
        return;
    }
    HapticRequest request;
    request.type = type;
    request.host = this;
    hooks.playHaptic(request);
}

}  // namespace dolljar
