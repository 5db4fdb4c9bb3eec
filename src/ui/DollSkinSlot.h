#pragma once
#include "dolls/DollSkinView.h"
#include "engine/core/Handle.h"
#include "ui/Slot.h"

namespace dolljar {

class DollSkinShop;

// One skin in the shop: its picture, locked until owned, lit while it is the active skin. A click on an
// owned skin makes it the one new dolls wear.
class DollSkinSlot : public Slot {
public:
    using Slot::Initialize;
    void Initialize(const DollSkinView& dollSkinView, DollSkinShop& dollSkinShop);
    void Activate() override;

    const DollSkinView& GetSkinView() const { return _dollSkinView; }

private:
    DollSkinView _dollSkinView;
    engine::Handle<DollSkinShop> _dollSkinShop;
};

}  // namespace dolljar
