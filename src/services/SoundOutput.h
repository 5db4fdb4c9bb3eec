#pragma once
#include <string>

#include "engine/core/Component.h"

namespace dolljar {

// The audio source beside the sound manager: plays a clip once, overlapping earlier sounds. The app
// puts one built on the engine's audio there; tests put a recorder.
class SoundOutput : public engine::Component {
public:
    // `clip`: a sound file under content/sounds, e.g. "sounds/tap.wav".
    virtual void PlayOneShot(const std::string& clip) = 0;
};

}  // namespace dolljar
