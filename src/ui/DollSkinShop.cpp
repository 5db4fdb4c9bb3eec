/*
 * Fills the skin shop with one slot per doll in the catalogue and ties its reward button to a
 * rewarded ad. Initialize copies the skin views, has GenerateSlots clone and set up the slots,
 * then settles the button. The catalogue must be in play before that call, or the shop stays
 * empty.
 */
#include "ui/DollSkinShop.h"

#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "services/AdsManager.h"
#include "ui/DollSkinShopPopUp.h"
#include "ui/DollSkinSlot.h"

namespace dolljar {
namespace {
constexpr int kShopSkinPlacement = 3;
}

void DollSkinShop::Initialize(DollSkinShopPopUp& popUp) {
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    if (!catalogue) engine::LogWarning() << "skin shop: no doll catalogue in play; the shop is empty";
    _skins.clear();
    if (catalogue)
        for (const DollTemplate& doll : catalogue->GetDolls()) _skins.push_back(doll.skinView);
    GenerateSlots(popUp);
    // Nothing left to win: the reward would open nothing, so it is not offered.
    if (_rewardButton && catalogue && catalogue->AllSkinsBought())
        _rewardButton->sceneObject().SetActive(false);
    if (_rewardButton) _rewardButton->onClick.AddListener(*this, [this] { ShowRew(); });
}

DollSkinShop& DollSkinShop::GenerateSlots(DollSkinShopPopUp& popUp) {
    _slots.clear();
    engine::SceneObject* content = popUp.GetContent();
    // Without a content object the slots go directly under the pop-up.
    engine::Transform* parent = content ? &content->transform() : &popUp.transform();
    // Every slot exists before the first is initialised: activating one clears the others' highlight.
    for (size_t i = 0; i < _skins.size(); ++i)
        _slots.emplace_back(_dollSkinSlotPrefab.CloneAs<DollSkinSlot>(world(), parent));
    // An empty handle is skipped but keeps its place, so slot i still matches skin i.
    for (size_t i = 0; i < _skins.size(); ++i)
        if (DollSkinSlot* slot = _slots[i].Get()) slot->Initialize(_skins[i], *this);
    return *this;
}

void DollSkinShop::DeactivateSlots() {
    for (const auto& slot : _slots)
        if (slot) slot->DeactivateSlot();
}

void DollSkinShop::ShowRew() {
    // Without an ads manager the press does nothing.
    if (AdsManager::instance) AdsManager::instance->ShowRewardedAd(kShopSkinPlacement);
}

// Null for an index out of range and also for an empty handle, so callers must check the result.
DollSkinSlot* DollSkinShop::GetSlot(int i) const {
    if (i < 0 || i >= SlotCount()) return nullptr;
    return _slots[static_cast<size_t>(i)].Get();
}

}  // namespace dolljar
