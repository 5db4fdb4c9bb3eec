/*
 * Runs a shot as one tween sequence on the coil's local y scale, with _cooldown held from the
 * trigger to the end of the return so that shots can't overlap.
 */
#include "obstacles/Spring.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "obstacles/SpringCollider.h"

namespace dolljar {

void Spring::Initialize() {
    if (SpringCollider* surface = _springCollider.Get()) surface->_spring = this;
}

void Spring::Fire() {
    if (_cooldown) return;
    engine::SceneObject* active = _activeSpring.Get();
    if (!active) return;
    // Set only once a coil is known to exist: with no sequence to clear it, the flag would block
    // every later shot.
    _cooldown = true;
    engine::Transform* t = &active->transform();  // the tweens die with it
    // Read before the stretch, so the way back ends at the height this shot began from.
    const float rest = t->LocalScale().y;
    auto getY = [t] { return t->LocalScale().y; };
    auto setY = [t](float y) {
        glm::vec3 s = t->LocalScale();
        s.y = y;
        t->SetLocalScale(s);
    };
    engine::Handle<Spring> self(this);
    // On the physics steps: the plate riding the coil is what throws.
    engine::Tween::NewSequence(*this)
        .AppendInterval(_fireDelay)
        .Append(engine::Tween::Float(*active, getY, setY, _fireStrenght, _fireTime)
                    .SetEase(engine::Ease::OutBounce))
        .Append(engine::Tween::Float(*active, getY, setY, rest, _cooldownTime).SetEase(engine::Ease::InSine))
        .OnComplete([self] {
            if (Spring* spring = self.Get()) spring->_cooldown = false;
        })
        .OnPhysicsSteps();
}

}  // namespace dolljar
