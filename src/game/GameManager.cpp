/*
 * Takes a level from its start screen through play to a result, and opens the menus on the way.
 * Initialize must run first, as it stores the level and connects the buttons. StartGame moves the
 * level's state from Start to Play, and Win or GameOver moves it to End; each checks the state
 * first, so whichever outcome comes first stands. Screens are existing objects switched on and
 * off, while the settings and shop pop-ups are cloned when opened.
 */
#include "game/GameManager.h"

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "dolls/Merger.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/GameSingleton.h"
#include "game/Level.h"
#include "game/PlayerData.h"
#include "game/internal/Services.h"
#include "game/internal/Widgets.h"
#include "throwing/Colba.h"
#include "throwing/Spawner.h"
#include "ui/BackgroundManager.h"
#include "ui/DollSkinShopPopUp.h"
#include "ui/LuckyBoxOffer.h"
#include "ui/MenuRoutes.h"
#include "ui/SettingsMenu.h"
#include "ui/UiKit.h"

namespace dolljar {
namespace {

constexpr float kTutorialSeconds = 4.0f;   // the first level's hint stays this long after the first tap
constexpr int kLastLevelWithoutSkins = 3;  // stored index up to which the skins button stays hidden
constexpr int kRateUsLevels[] = {4, 12};   // stored indices on which the rate-us screen shows

}  // namespace

// A reference, not a second event: subscribing here subscribes to the merger's own event.
engine::Event<Doll&>& GameManager::onDollMerge = Merger::onDollMerge;

void GameManager::Initialize(Level& level) {
    gameManagerCls = this;
    _level = &level;
    if (_dollsManager)
        _dollsManager->Initialize(this);
    else
        engine::LogError() << "game manager '" << sceneObject().Name() << "' has no doll catalogue";
    if (_colba) _colba->DrawLimitLine();
    if (_spawner) _spawner->Initialize(this, _dollsManager.Get(), _colba.Get());
    SetLevelText();

    // The button actions hold a handle and look the manager up at each click, so a click does
    // nothing once the handle is empty. Capturing `this` would leave them with a dangling pointer.
    engine::Handle<GameManager> self(this);
    auto route = [self](void (GameManager::*action)()) {
        return [self, action] {
            if (GameManager* gm = self.Get()) (gm->*action)();
        };
    };
    widgets::AddClick(_restartGmButton, route(&GameManager::RestartLevel));
    widgets::AddClick(_restartButton, route(&GameManager::RestartLevel));
    widgets::AddClick(_skipButton, route(&GameManager::SkipLevel));
    widgets::AddClick(_nextLevelButton, route(&GameManager::LoadNextLevel));
    widgets::AddClick(_settingsButton, route(&GameManager::OpenSettings));
    widgets::AddClick(_skinsButton, route(&GameManager::OpenSkins));

    _winParticle = services::FindWinParticle(world());
    if (_winParticle) services::ShowParticle(_winParticle, false);

    const int stored = StoredLevel();
    engine::LogDebug() << stored;
    // Indices 0 to 3, shown to the player as levels 1 to 4, have no skins button.
    if (stored <= kLastLevelWithoutSkins) Show(_skinsButtonObj, false);
    // On the first load skin 0 is opened and then put on, so a new player starts with a skin that
    // is both owned and active.
    if (PlayerData::playerDataCls && PlayerData::playerDataCls->IsFirstLoad()) {
        PlayerData::playerDataCls->SetFirstLoad();
        PlayerData::playerDataCls->OpenDollSkin(0);
        PlayerData::playerDataCls->SetActiveDollSkin(0);
    }
}

void GameManager::SetLevelText() {
    // The stored index starts at 0, so index 0 reads as level 1.
    widgets::SetText(_levelText, widgets::Translate("Level") + " " + std::to_string(StoredLevel() + 1));
}

void GameManager::StartGame() {
    // Only a level still in Start gets past this, so a second tap neither spawns another doll nor
    // reports the start twice.
    if (!_level || _level->GetLevelState() != LevelState::Start) return;
    _level->SetLevelState(LevelState::Play);
    Show(_startScreen, false);
    Show(_gameScreen, true);
    if (_spawner) _spawner->Spawn();
    services::SendLevelStart();
    // The hint belongs to the first level only and is hidden by a delayed call.
    if (StoredLevel() == 0) {
        Show(_tutorialScreen, true);
        Invoke(&GameManager::HideTutorial, kTutorialSeconds);
    }
    if (_backgroundManager) _backgroundManager->SetBackGroundColor();
}

void GameManager::HideTutorial() { Show(_tutorialScreen, false); }

void GameManager::Win() {
    // Later calls return here, so the win is stored and reported once, and a loss already declared
    // cannot turn into a win.
    if (!_level || _level->GetLevelState() == LevelState::End) return;
    _level->SetLevelState(LevelState::End);
    if (GameSingleton::instance) GameSingleton::instance->StoreWin();
    if (_winParticle) {
        services::ShowParticle(_winParticle, true);
        services::PlayParticle(_winParticle);
    }
    services::SendLevelFinish();
    // The level is in End from here on, but the win screen appears only after the delay inside the
    // sequence.
    StartSequence(WinIE());
}

// A result of 0 makes the level due for the lucky box. With an interval of 3, level 6 gives 0 and
// level 7 gives 1. Interval 0 would divide by zero, so it returns the level itself and only index
// 0 is due; -1 makes every level due.
int GameManager::LuckyBoxRemainder(int level) const {
    if (_luckyBoxOfferShowInterval == 0) return level;
    if (_luckyBoxOfferShowInterval == -1) return 0;
    return level % _luckyBoxOfferShowInterval;  // truncates toward zero
}

engine::Sequence GameManager::WinIE() {
    co_await _winScreenDelay;
    const int level = StoredLevel();
    const int r = LuckyBoxRemainder(level);
    engine::LogDebug() << "AAA " << r;
    // Without a catalogue there is nothing to offer, so all skins count as bought and the plain
    // win screen follows.
    const bool allSkins = _dollsManager ? _dollsManager->AllSkinsBought() : true;
    const int lastShown =
        PlayerData::playerDataCls ? PlayerData::playerDataCls->LastShowedLuckyBoxOfferLevel() : 0;
    SetResultLine(_winScreen, "Text", widgets::Translate("Great throwing!"));
    SetResultLine(_winScreen, "Score", ResultScoreLine());
    // The last level that showed the offer is remembered, so winning that same level again goes to
    // the win screen instead.
    if (r == 0 && level != lastShown && !allSkins) {
        if (PlayerData::playerDataCls) PlayerData::playerDataCls->SetLastShowedLuckyBoxOfferLevel(level);
        // If the screen carries no offer component, the win screen is shown in its place, so the
        // player is not left without a way on.
        _luckyBoxOffer = _luckyBoxScreen ? _luckyBoxScreen->GetComponent<LuckyBoxOffer>() : nullptr;
        if (_luckyBoxOffer) _luckyBoxOffer->Initialize(Routes());
        Show(_luckyBoxOffer ? _luckyBoxScreen : _winScreen, true);
    } else {
        Show(_winScreen, true);
    }
    services::DeletePreference(PlayerData::kBackground);
}

// Ignored once the level has ended. The screen is shown within this same call, before the ad is
// requested; Autoplay depends on that to tell a loss from a win.
void GameManager::GameOver(LossReason reason) {
    if (!_level || _level->GetLevelState() == LevelState::End) return;
    _level->SetLevelState(LevelState::End);
    // Says what happened: the pile reached the line, or the throws ran out with the score short.
    _outOfThrows = reason == LossReason::OutOfThrows;
    SetResultLine(_gameOverScreen, "Text",
                  widgets::Translate(_outOfThrows ? "Out of throws before the goal"
                                                  : "The pile reached the limit line"));
    SetResultLine(_gameOverScreen, "Score", ResultScoreLine());
    Show(_gameOverScreen, true);
    services::SendLevelFail();
    services::ShowInterstitial();
}

void GameManager::OnDollDrop() {
    if (Level* level = _level.Get()) level->OnDollDrop();
}

void GameManager::AddScore(int points) {
    if (Level* level = _level.Get()) level->AddScore(points);
}

// Without a level the answer is no.
bool GameManager::CanSpawnThrowable() const {
    const Level* level = _level.Get();
    return level && level->CanSpawnDoll();
}

// The stored index of the level in play: the store itself moves on as soon as the level is won.
int GameManager::StoredLevel() const {
    if (GameSingleton::instance) return GameSingleton::instance->LevelInPlay();
    return PlayerData::playerDataCls ? PlayerData::playerDataCls->GetCurrentLevel() : 0;
}

SkinStore* GameManager::Skins() { return PlayerData::playerDataCls.Get(); }

// Hands pop-ups a set of callbacks in place of the manager itself. They go through a handle, so a
// pop-up that outlives the manager can still call them without effect.
MenuRoutes GameManager::Routes() {
    engine::Handle<GameManager> self(this);
    auto route = [self](void (GameManager::*action)()) {
        return [self, action] {
            if (GameManager* gm = self.Get()) (gm->*action)();
        };
    };
    MenuRoutes routes;
    routes.isPlaying = [self] {
        GameManager* gm = self.Get();
        return gm && gm->_level && gm->_level->GetLevelState() == LevelState::Play;
    };
    routes.restartLevel = route(&GameManager::RestartLevel);
    routes.loadNextLevel = route(&GameManager::LoadNextLevel);
    routes.getRandomDoll = route(&GameManager::GetRandomDoll);
    return routes;
}

void GameManager::OpenSettings() {
    if (!_settingsPopUpPrefab.IsSet()) {
        engine::LogWarning() << "game manager '" << sceneObject().Name() << "' has no settings pop-up";
        return;
    }
    // Cloned under this object, where a search of the manager's children finds it. The menu gets
    // its routes before the pop-up is initialised.
    auto* popUp = _settingsPopUpPrefab.CloneAs<SettingsPopUp>(world(), &transform());
    if (!popUp) return;
    if (auto* menu = popUp->GetComponentInChildren<SettingsMenu>(true)) menu->SetRoutes(Routes());
    popUp->Initialize("SETTINGS");
}

void GameManager::OpenSkins() {
    if (!_dollSkinShopPopUpPrefab.IsSet()) {
        engine::LogWarning() << "game manager '" << sceneObject().Name() << "' has no skin shop pop-up";
        return;
    }
    popUpDollSkin = _dollSkinShopPopUpPrefab.CloneAs<DollSkinShopPopUp>(world(), &transform());
    if (popUpDollSkin) popUpDollSkin->Initialize(widgets::Translate("DOLLS"));
}

void GameManager::HideSkins() {
    if (popUpDollSkin) popUpDollSkin->sceneObject().SetActive(false);
}

// HideSkins only switches the pop-up off, so a pointer to it is not enough: it must also be active
// and not about to be destroyed.
bool GameManager::SkinsOpen() const {
    return popUpDollSkin && !popUpDollSkin->sceneObject().IsPendingDestroy() &&
           popUpDollSkin->sceneObject().ActiveSelf();
}

// The offer is looked up in WinIE, so this has no effect before the lucky box has come up.
void GameManager::ShowLuckyBoxResult() {
    if (_luckyBoxOffer) _luckyBoxOffer->ShowWinScreen();
}

void GameManager::RestartLevel() {
    if (GameSingleton::instance) GameSingleton::instance->RestartLevel();
}

void GameManager::LoadNextLevel() {
    if (GameSingleton::instance) GameSingleton::instance->LoadNextLevel();
    services::ShowInterstitial();
}

// Only asks for a rewarded ad; the level does not change here. The number tells this request apart
// from the random doll's.
void GameManager::SkipLevel() { ShowRewardedAd(1); }

void GameManager::GetRandomDoll() { ShowRewardedAd(2); }

void GameManager::ShowRewardedAd(int placement) {
    // A tap that shows nothing would leave the player wondering: the next ad may still be loading.
    if (!services::ShowRewardedAd(placement))
        uikit::ShowNotice(*this, "NoVideoNotice",
                          widgets::Translate("No video right now, try again in a moment"),
                          kNoVideoNoticeSeconds);
}

// Stored indices 4 and 12 are levels 5 and 13 to the player. RateUs sets the preference tested
// here, which stops the screen from coming back.
void GameManager::ShowRateUs() {
    const int stored = StoredLevel();
    for (int level : kRateUsLevels)
        if (stored == level && !services::HasPreference(PlayerData::kRateUs)) Show(_rateUsScreen, true);
}

void GameManager::RateUs() {
    services::OpenStorePage();
    services::SetPreference(PlayerData::kRateUs, 1);
}

void GameManager::ResetPrefs() {
    services::DeleteAllPreferences();
    world().RequestQuit();
}

// For points that arrive after the level has ended, when the score line on show would otherwise be
// out of date.
void GameManager::RefreshResultScore() {
    if (!_level || _level->GetLevelState() != LevelState::End) return;
    // Only a screen on show: the win screen gets its line when it comes up.
    for (const auto* screen : {&_winScreen, &_gameOverScreen})
        if (*screen && (*screen)->ActiveSelf()) SetResultLine(*screen, "Score", ResultScoreLine());
}

// After running out of throws the goal is added, as in "Score: 40 / 100"; otherwise only the score
// is shown. GameOver sets that flag before asking for the line.
std::string GameManager::ResultScoreLine() const {
    const Level* level = _level.Get();
    std::string line = widgets::Translate("Score:") + " " + std::to_string(level ? level->CurrentScore : 0);
    if (_outOfThrows && level) line += " / " + std::to_string(level->AimScore);
    return line;
}

// A missing screen, label or text component is skipped silently, so a screen may leave out either
// line.
void GameManager::SetResultLine(const engine::Handle<engine::SceneObject>& screen, const char* name,
                                const std::string& text) {
    engine::SceneObject* label = screen ? screen->FindDescendant(name) : nullptr;
    if (auto* t = label ? label->GetComponent<engine::ui::Text>() : nullptr) t->text = text;
}

void GameManager::Show(const engine::Handle<engine::SceneObject>& screen, bool visible) {
    if (screen) screen->SetActive(visible);
}

}  // namespace dolljar
