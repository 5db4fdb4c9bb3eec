#pragma once
#include <memory>
#include <string>

namespace engine {

class AudioClip;

// The audio device and the mixer. The app opens it at start (SDL's dummy driver in headless runs); when
// it is not open, sources still count their plays but nothing sounds.
class AudioSystem {
public:
    // Empty string on success, else why the device could not be opened (the game runs silent then).
    [[nodiscard]] static std::string Open(bool dummyDriver);
    static void Close();
    static bool IsOpen();

    // Starts `clip` on a free channel; false when there is no device or no free channel.
    static bool Play(const AudioClip& clip, float volume);
    // Channels sounding right now (0 without a device).
    static int PlayingCount();
    // Silences every channel now (muting must also cut sounds already playing).
    static void StopAll();
    // Clip cache by path, shared by every source.
    static std::shared_ptr<AudioClip> Cached(const std::string& path, std::string& error);
    static void ClearCache();
};

}  // namespace engine
