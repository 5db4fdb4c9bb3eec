/*
 * Initializes the referenced doll as not merge-made, if it exists.
 */
#include "dolls/CopyComponent.h"

#include "dolls/Doll.h"

namespace dolljar {

void CopyComponent::OnFirstEnabled() {
    if (Doll* d = doll.Get()) d->Initialize(dollView, false);
}

}  // namespace dolljar
