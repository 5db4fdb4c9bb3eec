#include "ui/DollSkinSlot.h"

#include "dolls/DollsManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/DollSkinShop.h"

namespace dolljar {

void DollSkinSlot::Initialize(const DollSkinView& dollSkinView, DollSkinShop& dollSkinShop) {
    Slot::Initialize(dollSkinView.index);
    _dollSkinView = dollSkinView;
    _dollSkinShop = &dollSkinShop;
    if (ItemImage) ItemImage->sprite = dollSkinView.sprite;
    // Owned by the window, so a click after the window is gone runs nothing.
    if (SlotButton) SlotButton->onClick.AddListener(*this, [this] { Activate(); });
    // The catalogue answers from the player's progress: owned skins and the active one.
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    if (catalogue && catalogue->SkinOpened(Index)) Unlock();
    if (catalogue && catalogue->GetCurrentSkin() == Index) Activate();
}

void DollSkinSlot::Activate() {
    if (DollsManager::dollsManagerCls) DollsManager::dollsManagerCls->SetActiveSkin(_dollSkinView.index);
    if (_dollSkinShop) _dollSkinShop->DeactivateSlots();
    Slot::Activate();
}

}  // namespace dolljar
