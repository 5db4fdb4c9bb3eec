#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ContentFile.h"
#include "engine/core/ContentPath.h"

namespace engine {

AudioClip::~AudioClip() {
    if (_chunk && AudioSystem::IsOpen()) Mix_FreeChunk(static_cast<Mix_Chunk*>(_chunk));
}

AudioClip::LoadResult AudioClip::Load(const std::string& path) {
    LoadResult result;
    const std::string file = ContentPath(path);
    if (file.empty()) {
        result.error = "sound " + path + ": not a path inside the content folder";
        return result;
    }
    // A FIFO or a device would block or never end inside the decoder.
    if (engine::LoadResult<> readable = CheckRegularFile(file, kMaxMediaFileBytes); !readable) {
        result.error = "sound " + readable.error;
        return result;
    }
    // Read and check the file ourselves first, so a bad file gets the same message with or without a device.
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &wav, &buffer, &length)) {
        result.error = "sound " + file + ": " + SDL_GetError();
        return result;
    }
    const int bytesPerFrame = (SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    const float seconds = bytesPerFrame > 0 && wav.freq > 0
                              ? static_cast<float>(length) / static_cast<float>(bytesPerFrame * wav.freq)
                              : 0.0f;
    SDL_FreeWAV(buffer);
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_path = path;
    clip->_lengthSeconds = seconds;
    if (AudioSystem::IsOpen()) {
        clip->_chunk = Mix_LoadWAV(file.c_str());
        if (!clip->_chunk) {
            result.error = "sound " + file + ": " + Mix_GetError();
            return result;
        }
    }
    result.value = std::move(clip);
    return result;
}

}  // namespace engine
