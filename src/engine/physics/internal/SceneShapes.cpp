// The physics scene: collider shapes and the compound of each body.
#include "engine/physics/internal/Scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/SceneShared.h"

namespace engine::physics_internal {

// ---- shapes ----

void Scene::BuildShape(ColliderSlot& c, const glm::vec3& scale) {
    ShapeDesc d;
    c.collider->Describe(d);
    c.builtScale = scale;
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            const glm::vec3 h = glm::max(glm::abs(d.halfExtents) * scale, glm::vec3(1e-4f));
            // The margin sits inside the box. Bullet would thin it to a tenth of the smallest half size,
            // which lets small doll parts sink into the jar's floor; half of it still suits thin walls.
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            box->setMargin(std::min(btScalar(0.04), btScalar(std::min({h.x, h.y, h.z}) * 0.5f)));
            c.volume = 8.0f * h.x * h.y * h.z;
            c.shape = std::move(box);
            break;
        }
        case ShapeDesc::Kind::Sphere: {
            const float r = std::max(std::abs(d.radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
            c.volume = 4.1887902f * r * r * r;
            c.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeDesc::Kind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(std::abs(d.radius) * across, 1e-4f);
            const float cylinder = std::max(std::abs(d.height) * scale[axis] - 2.0f * r, 0.0f);
            c.volume = 4.1887902f * r * r * r + kPi * r * r * cylinder;
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2)
                c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else
                c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
    }
    c.shape->setUserPointer(&c);
}

btTransform Scene::ObjectToBullet(const BodySlot& slot) const {
    const Transform& t = slot.object->transform();
    const glm::quat q = t.Rotation();
    return btTransform(ToBt(q), ToBt(t.Position() + q * slot.com));
}

void Scene::Rebuild(BodySlot& slot) {
    slot.structureDirty = false;
    RemoveFromWorld(slot);
    const Transform& bt = slot.object->transform();
    const glm::vec3 bodyPos = bt.Position();
    const glm::quat bodyRot = bt.Rotation();
    const glm::quat invRot = glm::inverse(bodyRot);
    float totalVolume = 0.0f;
    glm::vec3 weighted(0.0f);
    for (ColliderSlot* c : slot.colliders) {
        const Transform& ct = c->collider->sceneObject().transform();
        c->relPosition = invRot * (ct.TransformPoint(c->collider->Center()) - bodyPos);
        c->relRotation = invRot * ct.Rotation();
        c->layer = c->collider->sceneObject().Layer();
        BuildShape(*c, glm::abs(ct.LossyScale()));
        c->seenChange = ct.ChangeCount();
        totalVolume += c->volume;
        weighted += c->relPosition * c->volume;
    }
    const glm::vec3 oldCom = slot.com;
    if (slot.body && slot.body->_explicitCenterOfMass)
        slot.com = slot.body->_centerOfMass;
    else if (slot.colliders.size() == 1)
        slot.com = slot.colliders[0]->relPosition;
    else
        slot.com = totalVolume > 0.0f ? weighted / totalVolume : glm::vec3(0.0f);

    // A lone collider centred on the body is used directly: no compound in the way of the narrowphase.
    auto near = [](const glm::quat& q) { return std::abs(std::abs(q.w) - 1.0f) < 1e-6f; };
    const bool direct = slot.colliders.size() == 1 &&
                        glm::length(slot.colliders[0]->relPosition - slot.com) < 1e-6f &&
                        near(slot.colliders[0]->relRotation);
    auto compound = std::make_unique<btCompoundShape>(false, int(slot.colliders.size()));
    for (size_t i = 0; i < slot.colliders.size(); ++i) {
        ColliderSlot* c = slot.colliders[i];
        c->childIndex = direct ? -1 : int(i);
        if (!direct)
            compound->addChildShape(btTransform(ToBt(c->relRotation), ToBt(c->relPosition - slot.com)),
                                    c->shape.get());
    }
    // The old compound may still be referenced by cached collision algorithms until the body leaves
    // the world, which RemoveFromWorld above has done.
    slot.compound = std::move(compound);
    slot.rb->setCollisionShape(direct ? slot.colliders[0]->shape.get() : slot.compound.get());
    if (slot.body) slot.body->_centerOfMass = slot.com;
    if (slot.built && slot.com != oldCom) {
        // Joint frames sit relative to the centre of mass: rebuild those on this body.
        for (auto& j : _joints)
            if (j->own == &slot || j->connected == &slot) j->dirty = true;
    }
    slot.built = true;
    const btTransform pose = ObjectToBullet(slot);
    slot.rb->setWorldTransform(pose);
    if (!slot.IsKinematicBody() && !slot.promoted) slot.rb->setInterpolationWorldTransform(pose);
    slot.previous = pose;
    slot.seenChange = bt.ChangeCount();
    ApplyBodySettings(slot);
    AddToWorld(slot);
    _dynamics->updateSingleAabb(slot.rb.get());
}

}  // namespace engine::physics_internal
