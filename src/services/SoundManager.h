#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace dolljar {

// Plays the game's sound effects unless the player muted sound (the game's audio switch, through its
// hook), reading the switch before every sound so the settings menu takes effect at once. Main thread only.
class SoundManager : public engine::Component {
public:
    static engine::Handle<SoundManager> soundManagerCls;

    engine::Handle<engine::AudioSource> audioSource;  // the source on this object, found on creation

    // Clip paths, content-relative (tuning values of the manager's template).
    explicit SoundManager(std::string tap = "sounds/tap.wav",
                          std::string grenadeExplosion = "sounds/explosion.wav")
        : _tap(std::move(tap)), _grenadeExplosion(std::move(grenadeExplosion)) {}

    void PlaySound(const std::string& clip);
    void Tap() { PlaySound(_tap); }
    void GrenadeExplosion() { PlaySound(_grenadeExplosion); }
    // Cuts every sound still playing (the player just muted sound).
    void StopAll();

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    std::string _tap;
    std::string _grenadeExplosion;
};

}  // namespace dolljar
