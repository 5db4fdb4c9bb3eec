#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "playfield/PlayField.h"

namespace engine::ui {
class Text;
class Button;
}  // namespace engine::ui

namespace dolljar {

class Doll;
class DollsManager;
class Spawner;
class Colba;
class Level;
class LuckyBoxOffer;
class DollSkinShopPopUp;
class BackgroundManager;
class InAppReviewManager;
struct MenuRoutes;

// The flow of one level: screens, buttons, first tap, win and game over, and the routes to restart,
// skip and the next level. Each level clone carries its own; the one initialised last is the instance.
// It is the play field of its level: the doll catalogue and the spawner get it when it initialises them.
class GameManager : public engine::Component, public PlayField {
public:
    static inline engine::Handle<GameManager> gameManagerCls;
    // The dolls' merge event (Merger::onDollMerge); only the level in play listens.
    static engine::Event<Doll&>& onDollMerge;

    void Initialize(Level& level);
    void StartGame();
    void HideTutorial();
    void Win();
    engine::Sequence WinIE();
    // Why a level was lost, for the game-over screen's line.
    enum class LossReason { LimitLine, OutOfThrows };
    void GameOver() override { GameOver(LossReason::LimitLine); }  // the limit rule's call
    void GameOver(LossReason reason);
    // Merges still score after the end: the result screen's score line keeps up with the level's.
    void RefreshResultScore();
    void OpenSettings();
    void OpenSkins();
    void HideSkins();
    Level* GetLevel() const { return _level.Get(); }
    void SetLevelText();
    Colba* GetColba() const { return _colba.Get(); }
    void RestartLevel();
    void SkipLevel();
    void GetRandomDoll();
    // A rewarded ad for `placement`, or a short notice when none is ready.
    void ShowRewardedAd(int placement);
    static constexpr float kNoVideoNoticeSeconds = 2.5f;
    LuckyBoxOffer* GetLuckyBoxOffer() const { return _luckyBoxOffer.Get(); }
    void LoadNextLevel();
    void ResetPrefs();
    void RateUs();
    void ShowRateUs();

    // The lucky box's reward: the offer, if it is still on screen, shows the skin just won.
    void ShowLuckyBoxResult();
    // The skin shop window is open (a reward reopens it only then).
    bool SkinsOpen() const;
    DollSkinShopPopUp* GetSkinShop() const { return popUpDollSkin.Get(); }
    BackgroundManager* GetBackgroundManager() const { return _backgroundManager.Get(); }
    InAppReviewManager* GetInAppReviewManager() const { return _inAppReviewManager.Get(); }

    DollsManager* GetDollsManager() const { return _dollsManager.Get(); }
    Spawner* GetSpawner() const { return _spawner.Get(); }

    // The play field of the level in play.
    void OnDollDrop() override;
    void AddScore(int points) override;
    bool CanSpawnThrowable() const override;
    int StoredLevel() const override;
    engine::Transform* EffectsParent() override { return &transform(); }
    SkinStore* Skins() override;
    const engine::LifetimeToken& Lifetime() const override { return Component::Lifetime(); }

private:
    friend class LevelBuilder;
    friend class Autoplay;

    static void Show(const engine::Handle<engine::SceneObject>& screen, bool visible);
    // One line of a result screen: "Text" (what happened) or "Score".
    static void SetResultLine(const engine::Handle<engine::SceneObject>& screen, const char* name,
                              const std::string& text);
    // "Score: N", or "Score: N / goal" when the throws ran out short of it.
    std::string ResultScoreLine() const;
    // Remainder of the stored level by the offer interval, with the two fixed cases 0 and −1.
    int LuckyBoxRemainder(int level) const;
    // The menus' routes back into this level, dead once it is gone.
    MenuRoutes Routes();

    int _luckyBoxOfferShowInterval = 3;  // levels between lucky box offers; 0 never, −1 every win
    engine::Handle<DollsManager> _dollsManager;
    engine::Handle<Spawner> _spawner;
    engine::Handle<Colba> _colba;
    engine::Handle<engine::ui::Text> _levelText;
    engine::Handle<engine::SceneObject> _startScreen;
    engine::Handle<engine::SceneObject> _gameScreen;
    engine::Handle<engine::SceneObject> _winScreen;
    engine::Handle<engine::SceneObject> _luckyBoxScreen;
    engine::Handle<engine::SceneObject> _gameOverScreen;
    engine::Handle<engine::SceneObject> _skinsButtonObj;
    engine::Handle<engine::ui::Button> _settingsButton;
    engine::Handle<engine::ui::Button> _skinsButton;
    engine::Handle<engine::ui::Button> _restartButton;
    engine::Handle<engine::ui::Button> _skipButton;
    engine::Handle<engine::ui::Button> _restartGmButton;
    engine::Handle<engine::ui::Button> _nextLevelButton;
    engine::Template _settingsPopUpPrefab;
    engine::Template _dollSkinShopPopUpPrefab;
    engine::Handle<BackgroundManager> _backgroundManager;
    engine::Handle<engine::SceneObject> _rateUsScreen;
    engine::Handle<InAppReviewManager> _inAppReviewManager;
    engine::Handle<Level> _level;
    bool _outOfThrows = false;                         // the level was lost with its throws spent
    engine::Handle<engine::SceneObject> _winParticle;  // the object of the win particle effect
    const engine::WaitSeconds _winScreenDelay{2.0f};   // win → win screen, seconds
    engine::Handle<LuckyBoxOffer> _luckyBoxOffer;
    engine::Handle<DollSkinShopPopUp> popUpDollSkin;  // the skin shop opened last
    engine::Handle<engine::SceneObject> _tutorialScreen;
};

}  // namespace dolljar
