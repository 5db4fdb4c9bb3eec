#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "ui/MenuRoutes.h"

namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

namespace dolljar {

// The lucky box screen shown instead of the plain win screen every few levels: a chest to open for a
// rewarded advertisement, or no thanks; once the reward has opened a skin, the result view shows it with
// a button to go on. The screen starts in its offer view; its chest spins in each time it is shown.
class LuckyBoxOffer : public engine::Component {
public:
    // Tuning, set by the screen.
    engine::Handle<engine::ui::Button> _openButton;
    engine::Handle<engine::ui::Button> _noThanksButton;
    engine::Handle<engine::ui::Button> _continueButton;
    engine::Handle<engine::SceneObject> _offerComponents;
    engine::Handle<engine::SceneObject> _resultComponents;
    engine::Handle<engine::ui::Image> _winImage;

    // Wires the buttons to the level that shows the screen; called on each showing.
    void Initialize(MenuRoutes routes);
    // Switches to the result view with the picture of the now active skin.
    void ShowWinScreen();

    bool ShowsResult() const;

private:
    MenuRoutes _routes;
};

}  // namespace dolljar
