#pragma once
#include "dolls/ThrowableEntity.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

namespace dolljar {

class Colba;

// A throwable that explodes on the first doll in play it touches: every body within its radius is
// pushed away (weaker with distance), the jar's limit zone is off for a moment, and a burst, a sound,
// a haptic and a short camera shake play. It kills no doll and pays nothing.
class Grenade : public ThrowableEntity {
public:
    static constexpr float kLimitPause = 0.1f;  // seconds the limit zone is off after a blast

    float _explosionForce = 90.0f;  // newtons for one physics step at the centre, nothing at the radius: a
                                    // light hand flies about 7 m/s, the pile stays in the jar
    engine::Template _explosion;    // the burst, cloned where it goes off
    float _explosionRadius = 6.0f;  // units: of the query and of the force

    void Initialize(bool _bounceShowUp) override;
    engine::Rigidbody* GetBaseRigidbody() override { return _rigidbody.Get(); }
    // Armed only once let go: a grenade still hanging from the drag controller never explodes, so the
    // controller always has something to drop and the level always gets its next throwable.
    void OnDrop() override { _dropped = true; }

    // What the level hands over when it builds the grenade: its jar and where bursts go.
    void SetJar(Colba* jar);
    void SetEffectsParent(engine::Transform* parent);

    bool IsExploded() const { return _exploded; }
    bool IsDropped() const { return _dropped; }

protected:
    void OnContactBegan(const engine::Contact& contact) override;

private:
    void Explode();

    engine::Handle<engine::Rigidbody> _rigidbody;
    bool _exploded = false;
    bool _dropped = false;
    engine::Handle<Colba> _jar;
    engine::Handle<engine::SceneObject> _effectsParent;
};

}  // namespace dolljar
