#include "ui/SettingsMenu.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/ServiceHooks.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "ui/MenuKeys.h"
#include "ui/MotionSetting.h"

namespace dolljar {
namespace {

engine::PreferenceStore& Store() { return engine::PreferenceStore::Default(); }

bool IsOff(const char* key) { return Store().Get(key, 0) != 0; }

// Off (1) when it read on (0); anything else, an odd stored value included, counts as off and turns on.
void Toggle(const char* key) { Store().Set(key, Store().Get(key, 0) == 0 ? 1 : 0); }

void TapFeedback() {
    // Each plays only if its own switch is now on: muting is silent, unmuting clicks.
    if (VibrationManager::vibrationManagerCLs) VibrationManager::vibrationManagerCLs->LightButton();
    if (SoundManager::soundManagerCls) SoundManager::soundManagerCls->Tap();
}

}  // namespace

void SettingsMenu::OnFirstEnabled() {
    vibrations = _vibrationsButton ? _vibrationsButton->GetComponent<engine::ui::Image>() : nullptr;
    sound = _soundsButton ? _soundsButton->GetComponent<engine::ui::Image>() : nullptr;
    motion = _reducedMotionButton ? _reducedMotionButton->GetComponent<engine::ui::Image>() : nullptr;
    ShowIcons();
    // Listeners belong to the menu: a click that lands after the window is gone runs nothing.
    auto wire = [this](const engine::Handle<engine::ui::Button>& button, void (SettingsMenu::*action)()) {
        if (button) button->onClick.AddListener(*this, [this, action] { (this->*action)(); });
    };
    wire(_soundsButton, &SettingsMenu::SwitchSound);
    wire(_vibrationsButton, &SettingsMenu::SwitchVibrations);
    wire(_reducedMotionButton, &SettingsMenu::SwitchReducedMotion);
    wire(_rateUsButton, &SettingsMenu::RateUs);
    wire(_exitToMenuButton, &SettingsMenu::ExitToMenu);
    const bool playing = _routes.isPlaying && _routes.isPlaying();
    if (!playing && _exitToMenuButton) _exitToMenuButton->sceneObject().SetActive(false);
}

void SettingsMenu::ShowIcons() {
    if (vibrations) vibrations->sprite = IsOff(menu_keys::kVibrationsMuted) ? vibrationsOff : vibrationsOn;
    if (sound) sound->sprite = IsOff(menu_keys::kSoundsMuted) ? soundOff : soundOn;
    if (motion) motion->sprite = IsOff(menu_keys::kReducedMotion) ? motionReduced : motionFull;
}

void SettingsMenu::SwitchSound() {
    Toggle(menu_keys::kSoundsMuted);
    ShowIcons();
    // Muted means silent now, not after the sounds already started have run out.
    if (IsOff(menu_keys::kSoundsMuted) && SoundManager::soundManagerCls)
        SoundManager::soundManagerCls->StopAll();
    TapFeedback();
}

void SettingsMenu::SwitchVibrations() {
    Toggle(menu_keys::kVibrationsMuted);
    ShowIcons();
    TapFeedback();
}

void SettingsMenu::SwitchReducedMotion() {
    Toggle(menu_keys::kReducedMotion);
    ShowIcons();
    motion::Apply();
    TapFeedback();
}

void SettingsMenu::RateUs() {
    const auto& open = ServiceHooks::Get().openUrl;
    if (open)
        open(_storeURL);
    else
        ServiceHooks::ReportMissing("SettingsMenu", "openUrl", "the store page is not opened");
    Store().Set(menu_keys::kRateUs, 1);
}

void SettingsMenu::ExitToMenu() { MenuRoutes::Call(_routes.restartLevel); }

}  // namespace dolljar
