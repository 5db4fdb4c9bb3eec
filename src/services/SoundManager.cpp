#include "services/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "services/ServiceHooks.h"

namespace dolljar {

engine::Handle<SoundManager> SoundManager::soundManagerCls;

void SoundManager::OnCreated() {
    soundManagerCls = this;
    audioSource = GetComponent<SoundOutput>();
    if (!audioSource)
        engine::LogError() << "SoundManager on '" << sceneObject().Name()
                           << "' has no SoundOutput beside it; sounds stay silent";
}

void SoundManager::OnDestroyed() {
    if (soundManagerCls == this) soundManagerCls.Reset();
}

void SoundManager::PlaySound(const std::string& clip) {
    const auto& read = ServiceHooks::Get().readPreference;
    if (!read) {
        ServiceHooks::ReportMissing("SoundManager", "readPreference", "sound plays as if switched on");
    } else if (read("SoundsMuted") != 0) {
        return;
    }
    if (audioSource) audioSource->PlayOneShot(clip);
}

}  // namespace dolljar
