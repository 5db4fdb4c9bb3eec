/*
 * Plays one-shot sounds: the path overload gets its clip from AudioSystem's cache, then passes it
 * to the clip overload, which records and plays it.
 */
#include "engine/audio/AudioSource.h"

#include <set>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    // Recorded before the mute check, so muted requests count too.
    ++_playCount;
    _lastPlayed = clip->Path();
    if (!mute) AudioSystem::Play(*clip, volume * volumeScale);
}

void AudioSource::PlayOneShot(const std::string& path, float volumeScale) {
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioSystem::Cached(path, error);
    if (!clip) {
        // Shared by all sources, so each failing path is logged once per run.
        static std::set<std::string> reported;
        if (reported.insert(path).second) LogWarning() << error << "; not played";
        return;
    }
    PlayOneShot(clip, volumeScale);
}

}  // namespace engine
