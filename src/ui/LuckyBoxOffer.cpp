/*
 * Connects the lucky box's three buttons to the level's routes and later swaps the offer for the
 * active skin's picture. The buttons do nothing until Initialize has run. ShowWinScreen must
 * follow the change of active skin, because it reads that skin from the catalogue.
 */
#include "ui/LuckyBoxOffer.h"

#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace dolljar {

void LuckyBoxOffer::Initialize(MenuRoutes routes) {
    _routes = std::move(routes);
    // Listeners are owned by this screen and replaced on each showing, so a second showing of the same
    // screen does not leave the first one's routes behind.
    auto wire = [this](const engine::Handle<engine::ui::Button>& button,
                       std::function<void()> MenuRoutes::*route) {
        if (!button) return;
        button->onClick.RemoveAllListeners();
        // The route is looked up in _routes at click time, and Call skips an empty one.
        button->onClick.AddListener(*this, [this, route] { MenuRoutes::Call(_routes.*route); });
    };
    wire(_noThanksButton, &MenuRoutes::loadNextLevel);
    wire(_continueButton, &MenuRoutes::loadNextLevel);
    wire(_openButton, &MenuRoutes::getRandomDoll);
}

void LuckyBoxOffer::ShowWinScreen() {
    if (_offerComponents) _offerComponents->SetActive(false);
    if (_resultComponents) _resultComponents->SetActive(true);
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    const int active = catalogue ? catalogue->GetCurrentSkin() : -1;
    // With 8 dolls, 0 to 7 pass; otherwise the result view stays open with its picture unchanged.
    if (!catalogue || active < 0 || active >= static_cast<int>(catalogue->GetDolls().size())) {
        engine::LogWarning() << "lucky box: the active skin " << active << " has no doll template to show";
        return;
    }
    if (_winImage) _winImage->sprite = catalogue->GetDolls()[static_cast<size_t>(active)].skinView.sprite;
}

bool LuckyBoxOffer::ShowsResult() const { return _resultComponents && _resultComponents->ActiveSelf(); }

}  // namespace dolljar
