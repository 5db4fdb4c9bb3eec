#include "dolls/Merger.h"

#include <algorithm>

#include "dolls/Doll.h"
#include "dolls/DollBuilder.h"
#include "dolls/DollPart.h"
#include "dolls/DollsManager.h"
#include "engine/core/Tween.h"

namespace dolljar {
namespace {

void Extend(const Doll& doll, glm::vec3& lo, glm::vec3& hi) {
    for (const DollPart* p : doll.GetParts()) {
        const glm::vec3 c = p->transform().Position();
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
}

}  // namespace

// The midpoint of two dolls lying on the floor or against the glass is closer to it than the new,
// bigger doll's feet or hands reach: it would grow into the jar and be pushed out through it once it
// falls. Within the room the pair took up, the new doll is moved just enough to fit; a free midpoint
// is kept as it is.
glm::vec3 Merger::RoomyPoint(const glm::vec3& mergePoint, const Doll& own, const Doll* partner,
                             int newLevel) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    Extend(own, lo, hi);
    if (partner) Extend(*partner, lo, hi);
    if (lo.x > hi.x) return mergePoint;
    glm::vec3 restLow, restHigh;
    DollBuilder::RestExtents(restLow, restHigh);
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    const float scale = 1.0f + (catalogue ? catalogue->scaleStep : 0.0f) * static_cast<float>(newLevel);
    glm::vec3 at = mergePoint;
    at.y = std::max(at.y, lo.y - restLow.y * scale);  // feet no lower than the pair's lowest part
    const float halfSpan = std::max(-restLow.x, restHigh.x) * scale;
    if (hi.x - lo.x >= 2.0f * halfSpan)
        at.x = std::clamp(at.x, lo.x + halfSpan, hi.x - halfSpan);
    else
        at.x = 0.5f * (lo.x + hi.x);
    return at;
}

void Merger::Merge(Doll& doll) { StartSequence(MergeIE(&doll)); }

engine::Sequence Merger::MergeIE(engine::Handle<Doll> doll) {
    Doll* own = _doll.Get();
    Doll* partner = doll.Get();
    if (!own || !partner) co_return;
    const glm::vec3 mergePoint = (partner->GetPosition() + own->GetPosition()) * 0.5f;
    const int pairLevel = partner->GetLevel();
    // Measured before the pair shrinks into the merge point.
    const glm::vec3 newDollAt = RoomyPoint(mergePoint, *own, partner, pairLevel + 1);
    if (Merger* partnerMerger = partner->GetMerger()) partnerMerger->OnMerge(mergePoint);
    OnMerge(mergePoint);

    co_await engine::WaitSeconds{_mergeTime};

    own = _doll.Get();
    if (!own) co_return;  // our doll went another way meanwhile; the sequence dies with it anyway
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    if (catalogue && own->GetLevel() < catalogue->GetDollsLevels() - 1)
        catalogue->InstantiateDoll(pairLevel + 1, newDollAt, true);
    // The partner is reported; if it was removed by other means meanwhile, our doll is of the same level.
    Doll* reported = doll.Get() ? doll.Get() : own;
    onDollMerge.Invoke(*reported);
    own->Death(false);
    if (Doll* p = doll.Get()) p->Death(false);
}

void Merger::OnMerge(const glm::vec3& mergePoint) {
    Doll* doll = _doll.Get();
    engine::Transform* hips = doll ? doll->GetHips() : nullptr;
    if (!hips) return;
    engine::Tween::Scale(*hips, glm::vec3(0.0f), _mergeTime).SetEase(engine::Ease::InSine);
    engine::Tween::Move(*hips, mergePoint, _mergeTime).SetEase(engine::Ease::InSine);
}

}  // namespace dolljar
