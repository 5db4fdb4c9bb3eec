#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace dolljar {

class Doll;

// Holds a doll's ability to merge and runs the merge: both dolls shrink into their midpoint, a doll of
// the next level is made there, the level in play hears of it, and the pair is removed.
class Merger : public engine::Component {
public:
    // Raised once per merge with one doll of the merged pair (its level is the pair's). The level in
    // play subscribes and scores it.
    static inline engine::Event<Doll&> onDollMerge;

    bool isMerge = false;

    void Initialize(Doll& doll) { _doll = &doll; }
    void Merge(Doll& doll);
    // `doll` is the partner; this merger's doll handled the contact first.
    engine::Sequence MergeIE(engine::Handle<Doll> doll);
    void OnMerge(const glm::vec3& mergePoint);
    bool GetAbilityToMerge() const { return _isAbleToMerge; }
    void SetAbilityToMerge(bool value) { _isAbleToMerge = value; }
    float MergeTime() const { return _mergeTime; }
    void SetMergeTime(float seconds) { _mergeTime = seconds; }

private:
    static glm::vec3 RoomyPoint(const glm::vec3& mergePoint, const Doll& own, const Doll* partner,
                                int newLevel);

    engine::Handle<Doll> _doll;
    bool _isAbleToMerge = false;
    float _mergeTime = 0.1f;  // seconds of the shrink and of the wait before the new doll, 0.05–1
};

}  // namespace dolljar
