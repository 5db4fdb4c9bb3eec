#pragma once
#include "engine/core/Contact.h"

namespace dolljar::cutting {

// The saw's and the pikes' rule for a contact that begins: a doll in play touching it is broken into
// its loose parts, with a medium haptic. A doll still hanging from the drag controller or claimed by a
// merge is unharmed. Later contacts of a doll cut in this frame buzz again but cut nothing more.
void CutOnContact(const engine::Contact& contact);

}  // namespace dolljar::cutting
