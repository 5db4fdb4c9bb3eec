#pragma once
// What the physics scene's files share: the rest test's tuning and small lookups.
#include <btBulletDynamicsCommon.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/internal/Scene.h"

namespace engine::physics_internal {

constexpr float kPi = 3.14159265f;
// When a body may sleep. Its speed is that of its fastest surface point (linear speed plus spin times
// its reach), so a thin limb's spin counts for what it shows. The speed is smoothed over steps: solver
// jitter in a pile flicks single steps well past any threshold while nothing visibly moves, and a per-step
// test would never let the pile sleep. A body rests once the smoothed speed has stayed under kRestSpeed
// for Bullet's deactivation time (2 s), and sleeps only when its whole island rests. A doll (a group of
// jointed bodies) whose bodies have all rested for kFreezeSeconds is frozen: taken out of the simulation
// until something touches it.
constexpr float kRestSpeed = 0.4f;      // metres per second; below this a pile shows no visible stops
constexpr float kRestBurst = 1.2f;      // metres per second; one step this fast counts as moving at once
constexpr float kRestSmoothing = 0.9f;  // share of the smoothed speed² kept per step, 0–1 (≈ 0.2 s memory)
// A frozen piece is thawed by a body touching it that moves faster than this, or by anything kinematic
// that moves into it. Bodies settling against it only lean on it, as on the jar's glass: thawing for
// every slow slide would wake a tall pile layer by layer and keep it awake.
constexpr float kThawSpeed = 1.0f;  // metres per second, smoothed like the rest speed
// Sooner than Bullet's own sleep: the pile beside it keeps settling, and a frozen doll costs nothing.
constexpr float kFreezeSeconds = 1.0f;
// A body that stays within kTwitchReach of one place this long without coming to rest counts as resting:
// a limb wedged between resting dolls, or pressed against a frozen one, is pushed to and fro by the
// solver and would otherwise never let its doll rest.
constexpr float kTwitchSeconds = 3.0f;
constexpr float kTwitchReach = 0.1f;  // metres
// A body that has stayed within kTwitchReach this long only stirs in place, however fast its jitter: it
// thaws nothing it touches. Otherwise two wedged neighbours thaw each other for ever.
constexpr float kStirSeconds = 0.5f;
// Bullet's own per-step thresholds stay out of the way: the test above decides.
constexpr float kBulletNeverMoving = 1e6f;

inline BodySlot* SlotOf(const btCollisionObject* o) { return static_cast<BodySlot*>(o->getUserPointer()); }

inline int Depth(const SceneObject& o) {
    int depth = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

}  // namespace engine::physics_internal
