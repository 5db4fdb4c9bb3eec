#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdio>
#include <map>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// While alive, the process's stderr goes nowhere: the sound library prints a dozen lines of its own
// when the machine has no sound device, and the game reports that itself in one line.
class QuietStderr {
public:
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    QuietStderr() {
        std::fflush(stderr);
        _saved = dup(STDERR_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (_saved < 0) return;
        dup2(_saved, STDERR_FILENO);
        close(_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
#else
    QuietStderr() {}  // the browser has no such noise
#endif
};

constexpr int kChannels = 16;  // simultaneous one-shots; an explosion over a few taps fits easily
struct State {
    bool open = false;
    std::map<std::string, std::shared_ptr<AudioClip>> cache;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

std::string AudioSystem::Open(bool dummyDriver) {
    if (S().open) return {};
    if (dummyDriver) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    } else {
#if SDL_VERSION_ATLEAST(2, 24, 0)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
#endif
    }
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("no audio device: ") + SDL_GetError();
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string error = std::string("the mixer could not start: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    Mix_AllocateChannels(kChannels);
    S().cache.clear();  // clips loaded without a device have no samples; load them again
    S().open = true;
    return {};
}

void AudioSystem::Close() {
    if (!S().open) return;
    Mix_HaltChannel(-1);
    S().cache.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    S().open = false;
}

bool AudioSystem::IsOpen() { return S().open; }

bool AudioSystem::Play(const AudioClip& clip, float volume) {
    if (!S().open || !clip._chunk) return false;
    auto* chunk = static_cast<Mix_Chunk*>(clip._chunk);
    Mix_VolumeChunk(chunk, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return Mix_PlayChannel(-1, chunk, 0) >= 0;
}

int AudioSystem::PlayingCount() { return S().open ? Mix_Playing(-1) : 0; }

void AudioSystem::StopAll() {
    if (S().open) Mix_HaltChannel(-1);
}

std::shared_ptr<AudioClip> AudioSystem::Cached(const std::string& path, std::string& error) {
    auto it = S().cache.find(path);
    if (it != S().cache.end()) return it->second;
    AudioClip::LoadResult loaded = AudioClip::Load(path);
    if (!loaded) {
        error = loaded.error;
        return nullptr;
    }
    S().cache[path] = loaded.value;
    return loaded.value;
}

void AudioSystem::ClearCache() { S().cache.clear(); }

}  // namespace engine
