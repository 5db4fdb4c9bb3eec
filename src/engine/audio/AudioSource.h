#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// Plays clips once each, overlapping earlier sounds (a free mixer channel per play).
class AudioSource : public Component {
public:
    float volume = 1.0f;  // 0–1
    bool mute = false;

    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // Loads through the clip cache; a clip that cannot be loaded is logged once and skipped.
    void PlayOneShot(const std::string& path, float volumeScale = 1.0f);

    // What was asked to play (tests): count and the last clip's path.
    int PlayCount() const { return _playCount; }
    const std::string& LastPlayed() const { return _lastPlayed; }

private:
    int _playCount = 0;
    std::string _lastPlayed;
};

}  // namespace engine
