#include "dolls/DollPart.h"

#include <algorithm>

#include "dolls/Doll.h"
#include "dolls/PartMesh.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "playfield/PlayField.h"

namespace dolljar {
namespace {
// Longest quiet time between two reports from inside the zone that still counts as one stay: a
// frame without physics steps at 60 frames per second, with room to spare.
constexpr double kZoneReportGap = 0.05;
}  // namespace

void DollPart::Initialize(Doll& doll) {
    _doll = &doll;
    const auto& children = sceneObject().Children();
    _partMesh = children.empty() ? nullptr : children.front()->GetComponent<PartMesh>();
    _rigidbody = GetComponent<engine::Rigidbody>();
    _collider = GetComponent<engine::Collider>();
    if (_collider && doll.GetPhysicMaterial()) _collider->SetMaterial(doll.GetPhysicMaterial());
    // Small parts falling fast would pass through the jar's glass between steps without sweeps.
    if (_rigidbody) _rigidbody->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    if (_partMesh) _partMesh->Initialize(*this);
}

void DollPart::SetKinematic(bool value) {
    if (_rigidbody) _rigidbody->SetIsKinematic(value);
}

void DollPart::UseGravity(bool value) {
    if (_rigidbody) _rigidbody->SetUseGravity(value);
}

glm::vec4 DollPart::GetColor() const { return _doll ? _doll->GetColor() : glm::vec4(1.0f); }

engine::Transform* DollPart::GetPartMesh() const { return _partMesh ? &_partMesh->transform() : nullptr; }

void DollPart::OnContactBegan(const engine::Contact& contact) {
    if (!contact.other || !_doll) return;
    engine::SceneObject& other = *contact.other;
    if (other.Layer() == kDollLayer) {
        DollPart* otherPart = other.GetComponent<DollPart>();
        Doll* otherDoll = otherPart ? otherPart->GetDoll() : nullptr;
        Doll& doll = *_doll;
        if (!otherDoll || otherDoll == &doll) return;
        if (otherDoll->GetLevel() == doll.GetLevel() && otherDoll->GetAbilityToMerge() &&
            doll.GetAbilityToMerge()) {
            // Clearing both flags now is what keeps the other side's report (and any third doll in the
            // same step) from starting a second merge with either doll.
            otherDoll->SetAbilityToMerge(false);
            doll.SetAbilityToMerge(false);
            doll.Merge(*otherDoll);
        }
        return;
    }
    if (other.Layer() == kRewardLayer && !_gotReward) {
        _gotReward = true;
        _doll->GiveHitReward(_type, transform().Position());
    }
}

void DollPart::OnTriggerStays(const engine::Contact& contact) {
    // The tag sits on the trigger's own object, which need not be the one carrying a body.
    const engine::SceneObject* trigger =
        contact.otherCollider ? &contact.otherCollider->sceneObject() : contact.other;
    if (!trigger || !trigger->CompareTag(layers::kLimitTag)) return;
    if (_doll && _doll->IsHeld()) return;  // neither starts nor ends a grace while aimed
    const double now = world().Time().time;
    // Reports come every physics step while inside; a gap longer than a frame means it left meanwhile.
    if (now - _lastInZone > kZoneReportGap) _inZoneSince = now;
    _lastInZone = now;
    if (_firstLimitTouch) {
        StartSequence(CheckDelay());
        return;
    }
    if (_canCheckSecondTime) {
        if (PlayField* field = _doll->Field()) field->GameOver();
    }
}

engine::Sequence DollPart::CheckDelay() {
    // Listed while the grace runs; it also leaves the list when the part dies mid-grace, because the
    // sequence's frame (and this guard in it) is destroyed with its owner.
    struct GraceGuard {
        DollPart* part;
        explicit GraceGuard(DollPart* p) : part(p) { _partsInGrace.push_back(p); }
        ~GraceGuard() { std::erase(_partsInGrace, part); }
    };
    _firstLimitTouch = false;
    _graceStartedAt = world().Time().time;
    {
        GraceGuard guard(this);
        co_await _timeToNextCheck;
    }
    _canCheckSecondTime = true;
}

float DollPart::LimitWarning(double now) {
    float warning = 0.0f;
    for (const DollPart* part : _partsInGrace) {
        if (now - part->_lastInZone > kZoneReportGap) continue;  // out of the zone again
        if (now - part->_inZoneSince < kFallThroughSeconds) continue;
        const double used = (now - part->_graceStartedAt) / std::max(0.01f, part->_timeToNextCheck.seconds);
        warning = std::max(warning, static_cast<float>(std::clamp(used, 0.0, 1.0)));
    }
    return warning;
}

}  // namespace dolljar
