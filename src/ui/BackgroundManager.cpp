#include "ui/BackgroundManager.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "ui/MenuKeys.h"

namespace dolljar {

void BackgroundManager::OnFirstEnabled() {
    _mat = GetComponent<engine::MeshRenderer>();
    SetBackGroundColor();
}

void BackgroundManager::SetBackGroundColor() {
    if (colors.size() < 2 * kLooks || patterns.size() < kLooks) {
        engine::LogWarning() << "background '" << sceneObject().Name() << "' needs " << 2 * kLooks
                             << " colours and " << kLooks << " patterns; the look stays as it is";
        return;
    }
    const int level = levelInPlay ? levelInPlay() : 0;
    if (level == 0) {
        index = 0;
    } else {
        // Drawn on every call, used or not, so the random stream advances the same way either way.
        const int drawn = engine::Random::Global().Range(0, kLooks);
        engine::PreferenceStore& store = engine::PreferenceStore::Default();
        const bool stored = store.Has(menu_keys::kBackground);
        const int storedIndex = stored ? store.Get(menu_keys::kBackground, 0) : drawn;
        // A stored look outside 0…3 names no pattern: it counts as absent and a new one is drawn.
        index = storedIndex >= 0 && storedIndex < kLooks ? storedIndex : drawn;
        if (stored && index != storedIndex)
            engine::LogWarning() << "background: stored look " << storedIndex << " is not 0.." << kLooks - 1
                                 << "; drawing look " << index;
        store.Set(menu_keys::kBackground, index);
        if (_plane) _plane->SetSharedMaterial(patterns[static_cast<size_t>(index)]);
    }
    if (_mat) {
        _mat->SetColor(kFirstColor, colors[static_cast<size_t>(2 * index)]);
        _mat->SetColor(kSecondColor, colors[static_cast<size_t>(2 * index + 1)]);
    }
}

}  // namespace dolljar
