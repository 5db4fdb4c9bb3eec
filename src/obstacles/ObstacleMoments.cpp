/*
 * Works out the current moments by polling: it gathers dolls and loose pieces once, then tests the
 * obstacles against them by distance and run-time state. Nothing is remembered between calls, so a
 * moment is reported again for as long as its condition holds, and one call can return the same
 * picture several times.
 */
#include "obstacles/ObstacleMoments.h"

#include <glm/geometric.hpp>

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "dolls/PartMesh.h"
#include "engine/core/SceneObject.h"
#include "obstacles/Fan.h"
#include "obstacles/Mill.h"
#include "obstacles/Pikes.h"
#include "obstacles/PinballPetal.h"
#include "obstacles/Saw.h"
#include "obstacles/Spring.h"
#include "obstacles/WindStreaks.h"

namespace dolljar {
namespace {

template <class T>
std::vector<T*> All(const engine::SceneObject& level) {
    std::vector<T*> found;
    level.GetComponentsInChildren(found);
    return found;
}

// A doll in play with a part within `reach` of `point`.
bool DollNear(const std::vector<Doll*>& dolls, const glm::vec3& point, float reach) {
    for (const Doll* doll : dolls) {
        if (doll->IsDead() || !doll->GetAbilityToMerge()) continue;
        for (const DollPart* part : doll->GetParts())
            if (glm::distance(part->transform().Position(), point) < reach) return true;
    }
    return false;
}

// Nearness stands in for knowing what made the cut: a piece within 2 units of both a saw and pikes
// yields both pictures.
bool LoosePieceNear(const std::vector<PartMesh*>& pieces, const glm::vec3& point, float reach) {
    for (const PartMesh* piece : pieces)
        if (glm::distance(piece->transform().Position(), point) < reach) return true;
    return false;
}

}  // namespace

std::vector<ObstacleMoment> ObstacleMomentsNow(const engine::SceneObject& level) {
    std::vector<ObstacleMoment> moments;
    const std::vector<Doll*> dolls = All<Doll>(level);
    const std::vector<PartMesh*> pieces = All<PartMesh>(level);  // active only: loose pieces of cut dolls
    if (level.FindDescendant("GrenadeExplosion")) moments.push_back({"obstacle_grenade.png", 8});
    for (const Saw* saw : All<Saw>(level))
        if (LoosePieceNear(pieces, saw->transform().Position(), 2.0f))
            moments.push_back({"obstacle_saw.png", 2});
    for (const Pikes* pikes : All<Pikes>(level))
        if (LoosePieceNear(pieces, pikes->transform().Position(), 2.0f))
            moments.push_back({"obstacle_pikes.png", 2});
    for (const Mill* mill : All<Mill>(level))
        if (DollNear(dolls, mill->transform().Position(), 1.2f)) moments.push_back({"obstacle_mill.png", 0});
    // _canHit is false from the hit until the cooldown ends, about 0.15 + 0.6 = 0.75 seconds with
    // the default values.
    for (const PinballPetal* petal : All<PinballPetal>(level))
        if (!petal->_canHit && DollNear(dolls, petal->transform().Position(), 2.2f))
            moments.push_back({"obstacle_petal.png", 4});
    // _cooldown covers the whole shot, delay and return included. A constant spring is left out
    // because it fires without being touched.
    for (const Spring* spring : All<Spring>(level))
        if (spring->_cooldown && !dynamic_cast<const SpringConstant*>(spring) &&
            DollNear(dolls, spring->transform().Position(), 2.0f))
            moments.push_back({"obstacle_spring.png", 10});
    for (const WindStreaks* wind : All<WindStreaks>(level)) {
        for (const Doll* doll : dolls) {
            if (doll->IsDead() || !doll->GetAbilityToMerge() || !doll->GetHips()) continue;
            const glm::vec3 local = wind->transform().InverseTransformPoint(doll->GetHips()->Position());
            // Measured in the wind's own space, so the test follows its turn. Along the flow only
            // the middle 60 percent counts: with a size.y of 5, hips less than 1.5 from the
            // centre.
            if (std::abs(local.x) < wind->size.x * 0.5f && std::abs(local.y) < wind->size.y * 0.3f)
                moments.push_back({"obstacle_fan.png", 6});
        }
    }
    return moments;
}

}  // namespace dolljar
