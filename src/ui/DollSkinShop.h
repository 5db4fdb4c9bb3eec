#pragma once
#include <vector>

#include "dolls/DollSkinView.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

namespace engine::ui {
class Button;
}

namespace dolljar {

class DollSkinShopPopUp;
class DollSkinSlot;

// The skin shop's list: one slot per skin of the catalogue, in catalogue order, built afresh from the
// owned skins and the active one each time the window opens.
class DollSkinShop : public engine::Component {
public:
    // Tuning, set by the shop window's template.
    engine::Template _dollSkinSlotPrefab;
    engine::Handle<engine::ui::Button> _rewardButton;  // bound to ShowRew; hidden when no skin is left to win

    void Initialize(DollSkinShopPopUp& popUp);
    void DeactivateSlots();
    // The rewarded advertisement for a random locked skin (placement 3).
    void ShowRew();

    const std::vector<DollSkinView>& GetSkins() const { return _skins; }
    DollSkinSlot* GetSlot(int i) const;
    int SlotCount() const { return static_cast<int>(_slots.size()); }

private:
    DollSkinShop& GenerateSlots(DollSkinShopPopUp& popUp);

    std::vector<DollSkinView> _skins;
    std::vector<engine::Handle<DollSkinSlot>> _slots;
};

}  // namespace dolljar
