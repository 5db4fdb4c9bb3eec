#pragma once
#include "engine/core/Component.h"
#include "engine/physics/LayerMask.h"

namespace dolljar {

// A row of spikes: a doll in play that touches them is cut into loose parts.
class Pikes : public engine::Component {
public:
    engine::LayerMask _ignoreLayerMask = engine::LayerMask::AllExcept(7);  // kept for level data, unread

protected:
    void OnContactBegan(const engine::Contact& contact) override;
};

}  // namespace dolljar
