/*
 * Finds the slot's button at Initialize and switches the lock overlay and highlight. Initialize
 * has to come before Unlock, because Unlock skips a button that is not yet set and the slot would
 * stay untappable.
 */
#include "ui/Slot.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace dolljar {

void Slot::Initialize(int index) {
    Index = index;
    SlotButton = GetComponent<engine::ui::Button>();
    if (!SlotButton) engine::LogWarning() << "slot '" << sceneObject().Name() << "' has no button";
}

void Slot::Unlock() {
    if (_lockImage) _lockImage->SetActive(false);
    if (SlotButton) SlotButton->interactable = true;
}

void Slot::Activate() {
    if (_activateImage) _activateImage->SetEnabled(true);
}

void Slot::DeactivateSlot() {
    if (_activateImage) _activateImage->SetEnabled(false);
}

// A slot without a lock image counts as unlocked, whatever its button's state.
bool Slot::IsLocked() const { return _lockImage && _lockImage->ActiveSelf(); }

bool Slot::IsHighlighted() const { return _activateImage && _activateImage->Enabled(); }

}  // namespace dolljar
