/*
 * Finds the shop on the window's own object and fills it before the base opening steps.
 */
#include "ui/DollSkinShopPopUp.h"

#include "ui/DollSkinShop.h"

namespace dolljar {

void DollSkinShopPopUp::Initialize(const std::string& title) {
    _dollSkinShop = GetComponent<DollSkinShop>();
    if (_dollSkinShop) _dollSkinShop->Initialize(*this);
    PopUp::Initialize(title);
}

}  // namespace dolljar
