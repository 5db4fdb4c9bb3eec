#pragma once
#include "engine/core/Component.h"
#include "playfield/Layers.h"

namespace dolljar {

// Base of the jar's obstacles. Its Initialize runs once, when the obstacle is created (for a level
// template: once the whole level clone is complete), before its first frame.
class Obstacle : public engine::Component {
public:
    static constexpr int kRewardLayer = layers::kRewardObstacle;  // a doll part's first hit here scores

    virtual void Initialize() {}
    // Kept for level data; the hit reward follows the layer, not this flag.
    bool GetRewardOnHit() const { return _rewardOnHit; }
    void SetRewardOnHit(bool value) { _rewardOnHit = value; }

protected:
    void OnCreated() override { Initialize(); }

private:
    bool _rewardOnHit = false;
};

// A plain obstacle dolls bounce off; its collider and looks come from the level.
class Wall : public Obstacle {};

}  // namespace dolljar
