#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "services/ServiceHooks.h"

namespace dolljar {

// Four strengths of haptic feedback, unless the player switched haptics off; the switch is read before
// every effect. Main thread only.
class VibrationManager : public engine::Component {
public:
    static engine::Handle<VibrationManager> vibrationManagerCLs;

    virtual void HardButton() { Play(HapticType::Heavy); }
    virtual void SoftButton() { Play(HapticType::Soft); }
    virtual void MediumButton() { Play(HapticType::Medium); }
    virtual void LightButton() { Play(HapticType::Light); }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void Play(HapticType type);
};

}  // namespace dolljar
