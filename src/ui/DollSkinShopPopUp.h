#pragma once
#include "engine/core/Handle.h"
#include "ui/PopUp.h"

namespace dolljar {

class DollSkinShop;

// The skin shop's window: builds its slots, then opens like any pop-up, so the first layout sees them all.
class DollSkinShopPopUp : public PopUp {
public:
    void Initialize(const std::string& title) override;
    DollSkinShop* GetShop() const { return _dollSkinShop.Get(); }

private:
    engine::Handle<DollSkinShop> _dollSkinShop;
};

}  // namespace dolljar
