/*
 * Turns level descriptions into templates whose callback assembles a level on the root it is
 * given. The callback first adds the rules component and the flow controller and links them. It
 * then adds the parts the options ask for: play field, screens and background. BuildScreens hands
 * the widgets that change during play to the flow controller or the rules as it creates them, so
 * both must exist before it runs. Checking a doll goal against the catalogue is a separate step
 * that Build does not perform, so callers have to do it themselves.
 */
#include "game/LevelBuilder.h"

#include "dolls/DollBuilder.h"
#include "dolls/DollCatalogue.h"
#include "dolls/DollsManager.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/DollLevel.h"
#include "game/GameManager.h"
#include "game/GameSingleton.h"
#include "game/ScoreLevel.h"
#include "game/TapToPlay.h"
#include "game/internal/Services.h"
#include "game/internal/Widgets.h"
#include "obstacles/ObstacleBuilder.h"
#include "services/InAppReviewManager.h"
#include "throwing/Colba.h"
#include "throwing/JarBuilder.h"
#include "throwing/Spawner.h"
#include "ui/BackgroundManager.h"
#include "ui/MenuTemplates.h"
#include "ui/UIBounce.h"
#include "ui/UiKit.h"

namespace dolljar {
namespace {

using engine::SceneObject;
namespace ui = engine::ui;
using namespace uikit;

constexpr int kScreensSortOrder = 10;  // above the floating numbers, below the ad overlay

// A modal card over a dimmed backdrop that swallows taps, so nothing under it reacts.
SceneObject& ModalCard(SceneObject& canvas, const std::string& name, glm::vec2 size) {
    // Returns the whole screen rather than the card, because the screen is what gets shown and
    // hidden. CardTitle hands out the card for adding content.
    SceneObject& screen = FullScreen(canvas, name);
    Panel(screen, kDim, 0.0f, true);
    // CardTitle looks this child up by its name, so the two strings have to stay the same.
    SceneObject& card = Widget(screen, "Card", {0.5f, 0.5f}, {0.0f, -60.0f}, size);
    Panel(card, kCream, 64.0f, true);
    return screen;
}

// The card's coloured title ribbon and its line of text below.
SceneObject& CardTitle(SceneObject& screen, const std::string& term, const glm::vec4& color,
                       const std::string& line) {
    // The result is used without a test, so the screen must come from ModalCard, which creates the
    // "Card" child.
    SceneObject& card = *screen.FindDescendant("Card");
    SceneObject& ribbon = Widget(card, "Ribbon", {0.5f, 0.0f}, {0.0f, 10.0f}, {760.0f, 150.0f});
    // 75 is half the ribbon's height of 150. The level pill (60 of 120), the goal card (70 of 140)
    // and the throws badge (75 of 150) keep the same ratio, so change height and rounding
    // together.
    Panel(ribbon, color, 75.0f);
    Label(FullScreen(ribbon, "Title"), widgets::Translate(term), 80.0f);
    SceneObject& text = Widget(card, "Text", {0.5f, 0.0f}, {0.0f, 270.0f}, {760.0f, 110.0f});
    Label(text, widgets::Translate(line), 58.0f, kInk, false);
    return card;
}

// The end of a level: title, a line, one big button. Hidden until the flow controller shows it.
SceneObject& ResultScreen(SceneObject& canvas, const std::string& name, const std::string& title,
                          const std::string& line, const glm::vec4& color, const std::string& buttonName,
                          const std::string& buttonTerm, ui::Button*& button) {
    // Score and button are attached to the card that CardTitle returns, so they move with it and
    // are hidden with the screen.
    SceneObject& screen = ModalCard(canvas, name, {860.0f, 720.0f});
    SceneObject& card = CardTitle(screen, title, color, line);
    // The score at the end, filled in by the flow controller.
    Label(Widget(card, "Score", {0.5f, 0.0f}, {0.0f, 385.0f}, {760.0f, 100.0f}), "", 72.0f, color);
    // The button goes out through the reference parameter because the return value is already
    // taken by the screen. It is set before the function returns, so the caller may use it
    // straight away.
    button = &PushButton(card, buttonName, widgets::Translate(buttonTerm), {0.5f, 1.0f}, {0.0f, -140.0f},
                         {520.0f, 150.0f}, color, 72.0f);
    screen.SetActive(false);
    return screen;
}

}  // namespace

// Needs a level of its final type, since the goal card depends on it. The HUD and the start screen
// are left active, while the game, tutorial, result and rating screens are switched off once
// filled, so a fresh level opens on the start screen.
void LevelBuilder::BuildScreens(SceneObject& root, GameManager& gm, Level& level, const LevelDescription& d) {
    SceneObject& canvasObject = root.world().CreateObject("Screens", &root.transform());
    auto& canvas = canvasObject.AddComponent<ui::Canvas>();
    canvas.sortOrder = kScreensSortOrder;

    // Always on top: the level label and the two menu buttons.
    SceneObject& hud = FullScreen(canvasObject, "Hud");
    SceneObject& levelPill = Widget(hud, "LevelPill", {0.5f, 0.0f}, {0.0f, 95.0f}, {430.0f, 120.0f});
    Panel(levelPill, kPink, 60.0f);
    // Empty for now: the text is written later through the handle kept in the flow controller.
    gm._levelText = &Label(FullScreen(levelPill, "LevelText"), "", 66.0f);
    gm._settingsButton = &PushButton(hud, "SettingsButton", widgets::Translate("SETTINGS"), {1.0f, 0.0f},
                                     {-150.0f, 95.0f}, {240.0f, 110.0f}, kPurple, 40.0f);
    ui::Button& skins = PushButton(hud, "SkinsButton", widgets::Translate("SKINS"), {0.0f, 0.0f},
                                   {150.0f, 95.0f}, {240.0f, 110.0f}, kYellow, 44.0f);
    gm._skinsButton = &skins;
    gm._skinsButtonObj = &skins.sceneObject();

    // Start: only a hint, nothing that catches the pointer, so the first tap reaches the play field.
    SceneObject& start = FullScreen(canvasObject, "StartScreen");
    SceneObject& title = Widget(start, "Title", {0.5f, 0.0f}, {0.0f, 390.0f}, {1000.0f, 200.0f});
    Label(title, "DOLL JAR", 170.0f, kPink);
    SceneObject& hint = Widget(start, "TapToPlay", {0.5f, 1.0f}, {0.0f, -420.0f}, {900.0f, 140.0f});
    Label(hint, widgets::Translate("TAP TO PLAY"), 96.0f);
    // A slow breath on the hint says "touch me" without words.
    hint.AddComponent<UIBounce>();
    SceneObject& goalHint = Widget(start, "GoalHint", {0.5f, 1.0f}, {0.0f, -300.0f}, {900.0f, 90.0f});
    // The number is appended after translation, so the terms need no placeholder. With
    // untranslated terms, a score goal of 120 reads "Goal: 120" and a doll goal of 3 reads "Make a
    // doll of level 3".
    const std::string goalLine =
        d.goal == LevelDescription::Goal::Score
            ? widgets::Translate("Goal:") + " " + std::to_string(d.aimScore)
            : widgets::Translate("Make a doll of level") + " " + std::to_string(d.aimDollLevel);
    Label(goalHint, goalLine, 56.0f, kYellow);
    gm._startScreen = &start;

    // Play.
    SceneObject& game = FullScreen(canvasObject, "GameScreen");
    SceneObject& goalCard = Widget(game, "Goal", {0.5f, 0.0f}, {0.0f, 250.0f}, {480.0f, 140.0f});
    Panel(goalCard, glm::vec4(kCream.x, kCream.y, kCream.z, 0.92f), 70.0f);
    // The component's real type decides here, not d.goal, because the handle to fill in exists
    // only in the matching subclass.
    if (auto* dollLevel = dynamic_cast<DollLevel*>(&level)) {
        SceneObject& caption = Widget(goalCard, "Caption", {0.0f, 0.5f}, {150.0f, 0.0f}, {240.0f, 100.0f});
        Label(caption, widgets::Translate("Goal:"), 58.0f, kInk, false);
        // The goal doll as a coloured badge with its level number, so it reads without colour too.
        SceneObject& badge = Widget(goalCard, "GoalDoll", {1.0f, 0.5f}, {-120.0f, 0.0f}, {116.0f, 116.0f});
        // 58 is half of 116, which makes the badge a disc. The level keeps the panel's handle so
        // that it can change the badge later.
        dollLevel->_aimDollImage = &Panel(badge, kWhite, 58.0f);
        Label(FullScreen(badge, "Number"), std::to_string(d.aimDollLevel), 64.0f);
    } else if (auto* scoreLevel = dynamic_cast<ScoreLevel*>(&level)) {
        // ScoreLevel::Initialize writes the goal into this label, so it starts empty.
        scoreLevel->_aimScoreText = &Label(FullScreen(goalCard, "GoalText"), "", 62.0f, kInk, false);
    }
    SceneObject& score = Widget(game, "Score", {0.5f, 0.0f}, {0.0f, 395.0f}, {700.0f, 90.0f});
    level.ScoreText = &Label(score, "", 62.0f);
    SceneObject& throws = Widget(game, "Throws", {0.0f, 0.0f}, {130.0f, 290.0f}, {150.0f, 150.0f});
    Panel(throws, kYellow, 75.0f);
    level.DollsLeftText = &Label(FullScreen(throws, "Count"), "", 72.0f, kInk, false);
    SceneObject& throwsCaption =
        Widget(game, "ThrowsCaption", {0.0f, 0.0f}, {130.0f, 395.0f}, {240.0f, 60.0f});
    Label(throwsCaption, widgets::Translate("THROWS"), 40.0f);
    // Up by the menu buttons, clear of the jar and of the banner at the bottom.
    gm._restartButton = &PushButton(game, "RestartButton", widgets::Translate("RESTART"), {1.0f, 0.0f},
                                    {-150.0f, 250.0f}, {240.0f, 100.0f}, kPink, 40.0f);
    gm._skipButton = &PushButton(game, "SkipButton", widgets::Translate("SKIP") + " >>", {1.0f, 0.0f},
                                 {-150.0f, 375.0f}, {240.0f, 100.0f}, kMint, 40.0f);
    // Restart and skip are children of this screen, so they stay out of reach until it is shown,
    // unlike the settings and skins buttons on the HUD.
    game.SetActive(false);
    gm._gameScreen = &game;

    // The first level's hint, shown by the flow controller on the first tap. It sits inside the jar,
    // below the spawn point, so it never hides the doll the player is about to drag.
    SceneObject& tutorial = FullScreen(canvasObject, "TutorialScreen");
    SceneObject& bubble = Widget(tutorial, "Bubble", {0.5f, 0.0f}, {0.0f, 1080.0f}, {900.0f, 190.0f});
    Panel(bubble, glm::vec4(kInk.x, kInk.y, kInk.z, 0.8f), 60.0f);
    SceneObject& line1 = Widget(bubble, "Drag", {0.5f, 0.0f}, {0.0f, 55.0f}, {840.0f, 70.0f});
    Label(line1, widgets::Translate("Drag to aim, let go to drop"), 52.0f);
    SceneObject& line2 = Widget(bubble, "Merge", {0.5f, 0.0f}, {0.0f, 130.0f}, {840.0f, 70.0f});
    Label(line2, widgets::Translate("Two of a kind merge!"), 52.0f, kYellow);
    tutorial.SetActive(false);
    gm._tutorialScreen = &tutorial;

    // ResultScreen assigns this pointer, so it must run before the button is stored and given its
    // bounce below.
    ui::Button* next = nullptr;
    gm._winScreen = &ResultScreen(canvasObject, "WinScreen", "LEVEL COMPLETE!", "Great throwing!", kMint,
                                  "NextLevelButton", "NEXT", next);
    gm._nextLevelButton = next;
    next->sceneObject().AddComponent<UIBounce>().scaleValue = 1.06f;
    gm._luckyBoxScreen = &menus::BuildLuckyBoxScreen(canvasObject);
    ui::Button* again = nullptr;
    gm._gameOverScreen = &ResultScreen(canvasObject, "GameOverScreen", "GAME OVER", "So close! Try again",
                                       kPurple, "RestartGmButton", "RESTART", again);
    gm._restartGmButton = again;

    SceneObject& rate = ModalCard(canvasObject, "RateUsScreen", {860.0f, 900.0f});
    SceneObject& rateCard = CardTitle(rate, "RATE US", kYellow, "Enjoying the dolls?");
    // The listeners run long after this function has returned, so they hold handles they can test
    // before use instead of references to the controller and the screen.
    engine::Handle<GameManager> self(&gm);
    engine::Handle<SceneObject> rateScreen(&rate);
    ui::Button& rateButton = PushButton(rateCard, "RateButton", widgets::Translate("RATE US"), {0.5f, 1.0f},
                                        {0.0f, -250.0f}, {520.0f, 140.0f}, kPink, 64.0f);
    // Captures only a handle, so it can be copied into several listeners. The in-game rating,
    // LATER and X buttons share it.
    auto hideRate = [rateScreen] {
        if (rateScreen) rateScreen->SetActive(false);
    };
    // Unlike the other buttons on this card, this one does not hide the screen itself; it only
    // calls RateUs.
    rateButton.onClick.AddListener([self] {
        if (self) self->RateUs();
    });
    // The in-game rating prompt, for players who would rather not leave the game.
    ui::Button& stars = PushButton(rateCard, "RateHereButton", widgets::Translate("Rate it here"),
                                   {0.5f, 1.0f}, {0.0f, -420.0f}, {520.0f, 110.0f}, kMint, 50.0f);
    // The review manager is looked up at the tap, because Build assigns it only after this
    // function has returned. The card closes even when there is no manager, so the button always
    // gives a way out.
    stars.onClick.AddListener([self, hideRate] {
        if (self && self->GetInAppReviewManager()) self->GetInAppReviewManager()->StartRequest();
        hideRate();
    });
    ui::Button& later = PushButton(rateCard, "LaterButton", widgets::Translate("LATER"), {0.5f, 1.0f},
                                   {0.0f, -95.0f}, {360.0f, 110.0f}, kPurple, 50.0f);
    later.onClick.AddListener(hideRate);
    // Shown over the start screen at load, it takes every tap: without a way out the level cannot start.
    SceneObject& rateCross = Widget(rateCard, "RateUsClose", {1.0f, 0.0f}, {-20.0f, 20.0f}, {130.0f, 130.0f});
    ui::Button& close = PushButton(rateCross, "RateUsCloseButton", "X", {0.5f, 0.5f}, {0.0f, 0.0f},
                                   {120.0f, 120.0f}, kPink, 60.0f);
    close.onClick.AddListener(hideRate);
    rate.SetActive(false);
    gm._rateUsScreen = &rate;
}

// An empty string means the level passes. Doll levels count from 0, so a catalogue of 8 entries
// ends at level 7: a goal of 7 passes and a goal of 8 is refused. Score goals pass untested, as
// they name no doll to reach.
std::string LevelBuilder::CheckAgainstCatalogue(const LevelDescription& level,
                                                const DollCatalogue& catalogue) {
    // Converted to int so that the comparison with the goal and the "highest level" subtraction
    // are both signed.
    const int levels = static_cast<int>(catalogue.levels.size());
    if (level.goal == LevelDescription::Goal::Doll && level.aimDollLevel >= levels)
        return level.file + ": /aimDollLevel: the catalogue's highest doll level is " +
               std::to_string(levels - 1) + ", the goal " + std::to_string(level.aimDollLevel) +
               " cannot be made";
    return {};
}

engine::Template LevelBuilder::Build(const LevelDescription& d, const DollCatalogue& catalogue,
                                     Options options) {
    // The template is named after the file without its folder: "levels/level_03.json" becomes
    // "level_03.json". A name without a slash is kept whole.
    std::string name = d.file;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Everything is captured by value, because the template is used after the arguments of this
    // call may be gone.
    return engine::Template(name, [d, catalogue, options](SceneObject& root) {
        Level* level = nullptr;
        if (d.goal == LevelDescription::Goal::Doll) {
            auto& dollLevel = root.AddComponent<DollLevel>();
            dollLevel._aimDollLevel = d.aimDollLevel;
            level = &dollLevel;
        } else {
            level = &root.AddComponent<ScoreLevel>();
        }
        // Set for both kinds of level, since a doll level has an AimScore too; the parser gives it
        // 0 when the file leaves it out.
        level->DollsAmount = d.dollsAmount;
        level->AimScore = d.aimScore;
        auto& gm = root.AddComponent<GameManager>();
        gm._luckyBoxOfferShowInterval = d.luckyBoxOfferShowInterval;
        // The rules report back through this link: ScoreLevel::AddScore calls Win on it once the
        // goal is reached, and does nothing further while it is unset.
        level->GameManager = &gm;
        root.AddComponent<TapToPlay>();

        if (options.playField) {
            // The jar comes first because the spawner needs its parts and the grenade template
            // needs its colba.
            const JarParts jar = BuildJar(root);
            gm._colba = jar.colba;
            // ScoreLevel::CheckLevel gets the points for a merge from this manager and returns
            // early without one, so a level built without the play field scores only through
            // direct AddScore calls.
            gm._dollsManager = &DollBuilder::BuildDollsManager(root, catalogue);
            gm._spawner = &BuildSpawner(root, jar, d.grenadeSpawnFrequence,
                                        GrenadeTemplate(jar.colba, &gm.transform()));
            BuildObstacles(root, d.obstacles);
        }
        // Without screens, none of the controller's screen, label and button handles are assigned
        // here, nor are the pop-up templates and the review manager.
        if (options.screens) {
            BuildScreens(root, gm, *level, d);
            gm._settingsPopUpPrefab = menus::SettingsPopUpTemplate(services::StorePageUrl());
            gm._dollSkinShopPopUpPrefab = menus::DollSkinShopPopUpTemplate();
            gm._inAppReviewManager = &root.AddComponent<InAppReviewManager>(
                InAppReviewManager::ClientFactory{}, services::StorePageUrl());
        }
        if (options.playField) {
            // The background belongs to the play field option rather than to the screens, so a
            // build with screens alone has none.
            gm._backgroundManager = menus::BuildBackground(root).GetComponent<BackgroundManager>();
            // Captures nothing and reads the singleton at each call, so it follows the current
            // game state and gives 0 while there is no singleton.
            gm._backgroundManager->levelInPlay = [] {
                return GameSingleton::instance ? GameSingleton::instance->LevelInPlay() : 0;
            };
        }
    });
}

// Keeps the order of the input, so the template at index i belongs to the level at index i. Every
// level gets the same catalogue and options.
std::vector<engine::Template> LevelBuilder::BuildAll(const std::vector<LevelDescription>& levels,
                                                     const DollCatalogue& catalogue, Options options) {
    std::vector<engine::Template> templates;
    templates.reserve(levels.size());
    for (const LevelDescription& level : levels) templates.push_back(Build(level, catalogue, options));
    return templates;
}

}  // namespace dolljar
