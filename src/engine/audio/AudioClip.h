#pragma once
#include <memory>
#include <string>

namespace engine {

// A decoded sound (WAV). Shared: clips are cached by path, so loading the same file twice is cheap.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    struct LoadResult {
        std::shared_ptr<AudioClip> clip;
        std::string error;  // names the file and what is wrong; empty on success
        explicit operator bool() const { return clip != nullptr; }
    };
    // `path` is content-relative ("sounds/tap.wav") or absolute. Works without an audio device (the
    // clip then only knows its length), so tests and headless runs load the same files.
    [[nodiscard]] static LoadResult Load(const std::string& path);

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
