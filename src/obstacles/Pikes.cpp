/*
 * Hands each new contact to the cutting code shared with the saw.
 */
#include "obstacles/Pikes.h"

#include "obstacles/internal/Cutting.h"

namespace dolljar {

void Pikes::OnContactBegan(const engine::Contact& contact) { cutting::CutOnContact(contact); }

}  // namespace dolljar
