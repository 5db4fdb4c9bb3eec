#pragma once
#include <memory>
#include <string>

#include "engine/core/LoadResult.h"

namespace engine {

// A decoded sound (WAV). Shared: clips are cached by path, so loading the same file twice is cheap.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The clip, or what is wrong naming the file.
    using LoadResult = engine::LoadResult<std::shared_ptr<AudioClip>>;
    // `path` is content-relative ("sounds/tap.wav") or absolute; only a regular file of at most
    // kMaxMediaFileBytes is read. Works without an audio device (the clip then only knows its length), so
    // tests and headless runs load the same files.
    static LoadResult Load(const std::string& path);

    const std::string& Path() const { return _path; }
    float LengthSeconds() const { return _lengthSeconds; }

private:
    friend class AudioSystem;
    AudioClip() = default;

    std::string _path;
    float _lengthSeconds = 0.0f;
    void* _chunk = nullptr;  // the mixer's chunk, null when there was no device at load time
};

}  // namespace engine
