/*
 * Takes a grenade from spawn to blast. Once OnDrop has armed it, contact with a part of a doll
 * that can merge pauses the jar's limit and calls Explode, which pushes nearby bodies, plays the
 * effects and destroys the object. The jar and the effects parent are optional.
 */
#include "obstacles/Grenade.h"

#include <vector>

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "obstacles/CameraShake.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "throwing/Colba.h"

namespace dolljar {

void Grenade::Initialize(bool) {
    OnSpawn(true);  // always grows in
    // The body must already be on the object; GrenadeTemplate adds it after this component, so
    // Initialize has to follow the whole build.
    _rigidbody = GetComponent<engine::Rigidbody>();
}

void Grenade::SetJar(Colba* jar) { _jar = jar; }

void Grenade::SetEffectsParent(engine::Transform* parent) {
    _effectsParent = parent ? &parent->sceneObject() : nullptr;
}

void Grenade::OnContactBegan(const engine::Contact& contact) {
    // The flag keeps a second contact, reported before the object is gone, from setting off
    // another blast.
    if (_exploded || !_dropped) return;
    if (!contact.other || contact.other->Layer() != DollPart::kDollLayer) return;
    DollPart* part = contact.other->GetComponent<DollPart>();
    Doll* doll = part ? part->GetDoll() : nullptr;
    if (!doll || !doll->GetAbilityToMerge()) return;
    if (Colba* jar = _jar.Get()) jar->DisableLimit(kLimitPause);
    Explode();
}

void Grenade::Explode() {
    const glm::vec3 center = transform().Position();
    const std::vector<engine::Collider*> hit =
        engine::PhysicsWorld::Of(world()).OverlapSphere(center, _explosionRadius);
    for (engine::Collider* collider : hit) {
        // The body on the collider's own object only: a part's collider and its body share one.
        auto* body = collider->sceneObject().GetComponent<engine::Rigidbody>();
        if (body)
            body->AddExplosionForce(_explosionForce, center, _explosionRadius, 0.0f,
                                    engine::ForceMode::Force);
    }
    _exploded = true;
    if (SoundManager* sound = SoundManager::soundManagerCls.Get()) sound->GrenadeExplosion();
    if (VibrationManager* haptics = VibrationManager::vibrationManagerCLs.Get()) haptics->MediumButton();
    // The burst hangs under the effects parent, not under the grenade, so it outlives the Destroy
    // below.
    if (_explosion.IsSet()) {
        engine::SceneObject* parent = _effectsParent.Get();
        _explosion.Clone(world(), parent ? &parent->transform() : nullptr, center,
                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    CameraShake::Shake(world(), CameraShake::kBlast);
    world().Destroy(sceneObject());
}

}  // namespace dolljar
