#include "game/DollLevel.h"

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/internal/Widgets.h"

namespace dolljar {

void DollLevel::Initialize() {
    Level::Initialize();
    if (DollsManager::dollsManagerCls)
        widgets::SetColor(_aimDollImage, DollsManager::dollsManagerCls->GetDollColor(_aimDollLevel));
    AddScore(0);
}

void DollLevel::CheckLevel(Doll& doll) {
    const int points = DollsManager::dollsManagerCls
                           ? DollsManager::dollsManagerCls->GetDollScorePoints(doll.GetLevel())
                           : 0;
    AddScore(points);
    engine::LogInfo() << "check lvl " << points;
    // The pair's level plus one is the new doll's level.
    if (doll.GetLevel() >= _aimDollLevel - 1 && GameManager::gameManagerCls)
        GameManager::gameManagerCls->Win();
}

}  // namespace dolljar
