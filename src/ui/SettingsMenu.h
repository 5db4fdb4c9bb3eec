#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "ui/MenuRoutes.h"

namespace engine::ui {
class Image;
class Button;
}  // namespace engine::ui

namespace dolljar {

// The settings window's controls: sound, vibration and reduced-motion switches, a rate-us link and, while
// a level is in play, an exit back to its start. The switches live in the preference store and take
// effect at once; the sound player and the haptics read them before every sound and every haptic.
class SettingsMenu : public engine::Component {
public:
    std::string _storeURL;  // the store page the rate-us control opens (a setting)

    // Icons (content-relative pictures).
    std::string vibrationsOn = "ui/vibration_on.png";
    std::string vibrationsOff = "ui/vibration_off.png";
    std::string soundOn = "ui/sound_on.png";
    std::string soundOff = "ui/sound_off.png";
    std::string motionFull = "ui/motion_full.png";
    std::string motionReduced = "ui/motion_reduced.png";

    // Tuning, set by the window's template; each button's icon is the image on its own object.
    engine::Handle<engine::ui::Button> _soundsButton;
    engine::Handle<engine::ui::Button> _vibrationsButton;
    engine::Handle<engine::ui::Button> _reducedMotionButton;
    engine::Handle<engine::ui::Button> _rateUsButton;
    engine::Handle<engine::ui::Button> _exitToMenuButton;

    // The level that opened the window; set before the window's first frame.
    void SetRoutes(MenuRoutes routes) { _routes = std::move(routes); }

    void SwitchSound();
    void SwitchVibrations();
    void SwitchReducedMotion();
    void RateUs();
    void ExitToMenu();

protected:
    void OnFirstEnabled() override;

private:
    void ShowIcons();

    engine::Handle<engine::ui::Image> vibrations;
    engine::Handle<engine::ui::Image> sound;
    engine::Handle<engine::ui::Image> motion;
    MenuRoutes _routes;
};

}  // namespace dolljar
