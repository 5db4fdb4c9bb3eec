#include "services/SoundManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "services/internal/GameState.h"

namespace dolljar {

engine::Handle<SoundManager> SoundManager::soundManagerCls;

void SoundManager::OnCreated() {
    soundManagerCls = this;
    // The source is part of the manager's set-up; one built without it gets a plain one.
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    audioSource = source ? source : &sceneObject().AddComponent<engine::AudioSource>();
}

void SoundManager::OnDestroyed() {
    if (soundManagerCls == this) soundManagerCls.Reset();
}

void SoundManager::PlaySound(const std::string& clip) {
    if (!game_state::AudioOn()) return;
    if (audioSource) audioSource->PlayOneShot(clip);
}

void SoundManager::StopAll() { engine::AudioSystem::StopAll(); }

}  // namespace dolljar
