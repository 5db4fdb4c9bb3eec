#pragma once
#include <glm/vec4.hpp>
#include <vector>

#include "dolls/PartType.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "playfield/Layers.h"

namespace engine {
class Rigidbody;
class Collider;
}  // namespace engine

namespace dolljar {

class Doll;
class PartMesh;

// One body part of a doll, on the doll layer next to its own body and collider. The contact rules live
// here: same-level merges, reward hits and the limit zone (layers and tag in playfield/Layers.h).
class DollPart : public engine::Component {
public:
    static constexpr int kDollLayer = layers::kDoll;
    static constexpr int kRewardLayer = layers::kRewardObstacle;

    explicit DollPart(PartType type = PartType::Body) : _type(type) {}

    void Initialize(Doll& doll);
    void SetKinematic(bool value);
    void UseGravity(bool value);
    glm::vec4 GetColor() const;
    engine::Transform* GetPartMesh() const;
    void SetMergedFalse() { _isMerged = false; }
    engine::Sequence CheckDelay();

    engine::Rigidbody* GetRigidbody() const { return _rigidbody.Get(); }
    engine::Collider* GetBoxCollider() const { return _collider.Get(); }
    Doll* GetDoll() const { return _doll.Get(); }
    PartType GetPartType() const { return _type; }
    // Limit rule state, for the jar's warning: the grace time runs, or has run out.
    bool LimitGraceRunning() const { return !_firstLimitTouch && !_canCheckSecondTime; }
    bool LimitArmed() const { return _canCheckSecondTime; }
    // Parts of every doll whose limit grace is running now.
    static int LimitGraceCount() { return static_cast<int>(_partsInGrace.size()); }
    // The jar's warning, 0 … 1: 0 unless a part in its grace has stayed in the zone longer than a
    // falling doll takes to pass through it; then how much of that part's grace has run out (the most
    // of any such part). `now` is scaled game time.
    static float LimitWarning(double now);
    // A falling doll's part passes the zone in at most about 0.47 s (measured: empty jar and a pile of
    // twelve, doll levels 1–3); staying longer than this means the pile has reached the line.
    static constexpr double kFallThroughSeconds = 0.75;

protected:
    void OnContactBegan(const engine::Contact& contact) override;
    void OnTriggerStays(const engine::Contact& contact) override;

private:
    PartType _type;
    engine::Handle<PartMesh> _partMesh;
    engine::Handle<engine::Rigidbody> _rigidbody;
    engine::Handle<engine::Collider> _collider;
    engine::Handle<Doll> _doll;
    bool _firstLimitTouch = true;
    bool _canCheckSecondTime = false;
    bool _gotReward = false;
    bool _isMerged = false;
    const engine::WaitSeconds _timeToNextCheck{2.0f};  // grace of the limit rule, seconds
    // Game time of the grace's start, of the latest report from inside the zone, and of the start of
    // the present stay in it.
    double _graceStartedAt = 0.0;
    double _lastInZone = -1.0;
    double _inZoneSince = 0.0;
    static inline std::vector<DollPart*> _partsInGrace;  // main thread only
};

}  // namespace dolljar
