#include "obstacles/internal/Cutting.h"

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "engine/core/SceneObject.h"
#include "services/VibrationManager.h"

namespace dolljar::cutting {

void CutOnContact(const engine::Contact& contact) {
    if (!contact.other || contact.other->Layer() != DollPart::kDollLayer) return;
    DollPart* part = contact.other->GetComponent<DollPart>();
    Doll* doll = part ? part->GetDoll() : nullptr;
    if (!doll) return;
    // A doll whose death is requested can no longer merge, so its other parts' contacts in the same
    // frame are recognised by its having been broken apart.
    if (doll->GetAbilityToMerge())
        doll->Death(true);
    else if (!doll->IsBrokenApart())
        return;
    if (VibrationManager* haptics = VibrationManager::vibrationManagerCLs.Get()) haptics->MediumButton();
}

}  // namespace dolljar::cutting
