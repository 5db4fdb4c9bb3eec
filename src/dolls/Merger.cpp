#include "dolls/Merger.h"

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/core/Tween.h"
#include "game/GameManager.h"

namespace dolljar {

void Merger::Merge(Doll& doll) { StartSequence(MergeIE(&doll)); }

engine::Sequence Merger::MergeIE(engine::Handle<Doll> doll) {
    Doll* own = _doll.Get();
    Doll* partner = doll.Get();
    if (!own || !partner) co_return;
    const glm::vec3 mergePoint = (partner->GetPosition() + own->GetPosition()) * 0.5f;
    const int pairLevel = partner->GetLevel();
    if (Merger* partnerMerger = partner->GetMerger()) partnerMerger->OnMerge(mergePoint);
    OnMerge(mergePoint);

    co_await engine::WaitSeconds{_mergeTime};

    own = _doll.Get();
    if (!own) co_return;  // our doll went another way meanwhile; the sequence dies with it anyway
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    if (catalogue && own->GetLevel() < catalogue->GetDollsLevels() - 1)
        catalogue->InstantiateDoll(pairLevel + 1, mergePoint, true);
    // The partner is reported; if it was removed by other means meanwhile, our doll is of the same level.
    Doll* reported = doll.Get() ? doll.Get() : own;
    GameManager::onDollMerge.Invoke(*reported);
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
