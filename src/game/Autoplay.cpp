/*
 * Plays the game on its own by queuing pointer presses, moves and releases, and counts what comes
 * of it. OnFrame drives everything: it sends the release left over from the last tap, updates the
 * counts and pictures, then takes at most one action, trying an ad, the waiting time, menus and
 * result screens, and a throw in that order. A throw is spread over many frames, so `_step`,
 * `_wait` and the drag fields carry it from one frame to the next. The counts and the capture
 * folder are static, shared by every bot, while per-level state starts again whenever a different
 * Level object appears.
 */
#include "game/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/PlayerData.h"
#include "game/ScoreLevel.h"
#include "game/internal/Services.h"
#include "obstacles/ObstacleMoments.h"
#include "services/AdsManager.h"
#include "services/LocalAdNetwork.h"
#include "throwing/Colba.h"
#include "throwing/DragRigidbody.h"
#include "throwing/LimitLinePulse.h"
#include "throwing/Spawner.h"
#include "ui/DollSkinShop.h"
#include "ui/DollSkinShopPopUp.h"
#include "ui/DollSkinSlot.h"
#include "ui/LuckyBoxOffer.h"
#include "ui/SettingsMenu.h"

namespace dolljar {
namespace {

constexpr float kHangBelowSpawn = 2.0f;  // units a fresh doll hangs below the spawn point
constexpr int kColumns = 7;              // pile columns the bot compares when no partner is in sight
constexpr int kStuckFrames = 60 * 15;    // no throws left, no outcome: a person would restart
constexpr int kAdPatienceFrames = 90;    // a closable ad the tap did not close is closed by hand

// An empty handle counts as not showing, so callers can test a screen that was never set.
bool Active(const engine::Handle<engine::SceneObject>& object) {
    return object && object->ActiveInHierarchy();
}

}  // namespace

// A function-local static of plain numbers: it has no destructor to run, so the exit handler can
// still read it.
Autoplay::Tally& Autoplay::TallyOf() {
    static Tally tally;
    return tally;
}

std::string Autoplay::SummaryLine() {
    const Tally& t = TallyOf();
    std::ostringstream line;
    line << "autoplay: frames=" << t.frames << " throws=" << t.throws << " merges=" << t.merges
         << " wins=" << t.wins << " losses=" << t.losses << " levels_reached=" << t.levelsReached
         << " skins_won=" << t.skinsWon;
    return line.str();
}

void Autoplay::PrintSummaryAtExit() {
    // Repeated calls register the handler once, so the summary is not printed twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit([] {
        std::printf("%s\n", SummaryLine().c_str());
        std::fflush(stdout);
    });
}

std::string& Autoplay::CaptureFolder() {
    static std::string folder;
    return folder;
}

// Holds a single request: a new one is ignored while another waits, or while no folder is set.
void Autoplay::Capture(const std::string& name, int delayFrames) {
    if (CaptureFolder().empty() || !_pendingCapture.empty()) return;
    _pendingCapture = name;
    _captureDelay = delayFrames;
}

void Autoplay::WatchCaptures() {
    if (CaptureFolder().empty()) return;
    if (!_pendingCapture.empty()) {
        // The test reads the delay before lowering it. A request made in frame N with delay 8 is
        // first tested in frame N+1 and taken in frame N+9.
        if (_captureDelay-- <= 0) {
            engine::RequestScreenshot(CaptureFolder() + "/" + _pendingCapture);
            _pendingCapture.clear();
        }
        return;
    }
    GameManager* gm = GameManager::gameManagerCls.Get();
    Level* level = gm ? gm->GetLevel() : nullptr;
    if (!level) return;
    // Each picture owns one bit (1, 2, 4 up to 512), set the first time its condition holds, so
    // that condition asks no second time during this bot's life. A new picture needs the next
    // unused power of two.
    auto once = [this](unsigned bit, const char* name, int delay, bool now) {
        if (!now || (_captured & bit)) return;
        _captured |= bit;
        Capture(name, delay);
    };
    once(1, "start.png", 30, level->GetLevelState() == LevelState::Start && Active(gm->_startScreen));
    // Filled only in play; in other states the list stays empty and the pile picture's test for
    // eight dolls fails.
    std::vector<Doll*> dolls;
    if (level->GetLevelState() == LevelState::Play) gm->sceneObject().GetComponentsInChildren(dolls);
    once(2, "play_pile.png", 0, dolls.size() >= 8);
    once(4, "merge.png", 8, _scoreMergeSeen);
    once(8, "win.png", 20, Active(gm->_winScreen));
    once(16, "game_over.png", 20, Active(gm->_gameOverScreen));
    SettingsPopUp* settings = gm->GetComponentInChildren<SettingsPopUp>();
    once(32, "settings.png", 30, settings && settings->sceneObject().ActiveInHierarchy());
    once(64, "shop.png", 30, gm->SkinsOpen());
    LuckyBoxOffer* offer = gm->GetLuckyBoxOffer();
    AdsManager* ads = AdsManager::instance.Get();
    // Any other ad network makes the cast null, which then reads as no ad showing.
    auto* network = ads ? dynamic_cast<LocalAdNetwork*>(&ads->Mediation()) : nullptr;
    const bool adUp = network && network->Showing();
    // An ad can cover the lucky box screen, so neither of its two pictures is asked for while one
    // is up.
    const bool luckyBox = offer && Active(gm->_luckyBoxScreen) && !adUp;
    once(128, "lucky_box.png", 90, luckyBox && !offer->ShowsResult());
    once(256, "lucky_box_result.png", 20, luckyBox && offer->ShowsResult());
    // The limit line's warning, at the red of a pulse once half the grace has run out.
    engine::LineRenderer* line = gm->GetColba() ? gm->GetColba()->GetLimitLine() : nullptr;
    const LimitLinePulse* pulse = line ? line->GetComponent<LimitLinePulse>() : nullptr;
    once(512, "limit_warning.png", 0, pulse && pulse->Strength() > 0.5f && line->color.g < 0.25f);
    if (level->GetLevelState() != LevelState::Play) return;
    for (const ObstacleMoment& moment : ObstacleMomentsNow(gm->sceneObject())) {
        // Insert reports false for a picture name already in the set, so the loop moves on to the
        // next moment. The first new name ends the search for this frame.
        if (!_capturedMoments.insert(moment.picture).second) continue;
        Capture(moment.picture, moment.delayFrames);
        return;
    }
}

void Autoplay::OnCreated() {
    // The handler uses `this`, so the subscription must not outlive the bot. It only latches a
    // flag for the picture; WatchCaptures acts on it in a later step.
    _merges = GameManager::onDollMerge.Subscribe([this](Doll& doll) {
        ++TallyOf().merges;
        // Score levels show the merge reward rising from the dolls.
        GameManager* gm = GameManager::gameManagerCls.Get();
        if (gm && dynamic_cast<ScoreLevel*>(gm->GetLevel())) _scoreMergeSeen = true;
        engine::LogDebug() << "autoplay: merge of level " << doll.GetLevel() << " at frame "
                           << TallyOf().frames;
    });
}

// The bookkeeping at the top has to stay ahead of the early returns, so that counts, outcomes and
// the release of a tap go on while an ad, a wait or a picture holds the bot still.
void Autoplay::OnFrame(const engine::FrameTime& time) {
    TallyOf().frames = time.frame + 1;
    const int owned = OwnedSkins();
    // The first count only sets the baseline, because `_ownedSkins` starts at -1. Going from 3
    // owned skins to 4 later adds one; a drop adds nothing.
    if (_ownedSkins >= 0 && owned > _ownedSkins) TallyOf().skinsWon += owned - _ownedSkins;
    _ownedSkins = owned;
    // Sends the release of a tap made in the previous frame, before any new press can be queued.
    if (_tapUpPending) {
        _tapUpPending = false;
        engine::Input::Of(world()).QueuePointerUp(_tapUp);
    }
    // The up reaches the input a frame after it is queued, and the drag controller settles the release
    // after this hook in that frame: look two frames on.
    if (_pendingRelease > 0 && --_pendingRelease == 0) {
        GameManager* gm = GameManager::gameManagerCls.Get();
        Spawner* spawner = gm ? gm->GetSpawner() : nullptr;
        DragRigidbody* drag = spawner ? spawner->GetDragRigidbody() : nullptr;
        // A drag counts as a throw only if the controller ended in the Release state; letting go
        // in any other state is not counted.
        if (drag && drag->GetGrabState() == GrabState::Release) ++TallyOf().throws;
    }
    WatchOutcome();
    WatchCaptures();
    // A drag under way keeps its step and frame count, and goes on from there afterwards.
    if (!_pendingCapture.empty()) return;  // holds still while a picture is waiting for its frame
    // Comes before the countdown, so `_wait` stands still while an ad is up and the rest of the
    // pause follows once it has closed.
    if (CloseAd()) return;
    if (_wait > 0) {
        --_wait;
        return;
    }
    if (TapScreens()) return;
    PlayThrow();
}

void Autoplay::WatchOutcome() {
    GameManager* gm = GameManager::gameManagerCls.Get();
    Level* level = gm ? gm->GetLevel() : nullptr;
    if (!level) return;
    // A different Level object means a new attempt. Everything tied to the old one is reset here,
    // including the lucky box tries and the decision about visiting menus.
    if (_watchedLevel.Get() != level) {
        _watchedLevel = level;
        _outcomeCounted = false;
        _stuckFrames = 0;
        _step = Step::Idle;
        _wait = ReactionFrames();
        _menusPlanned = false;
        _luckyTries = 0;
        if (PlayerData::playerDataCls)
            TallyOf().levelsReached =
                std::max(TallyOf().levelsReached, PlayerData::playerDataCls->GetCurrentLevel() + 1);
    }
    // The level stays in the End state for many frames; the flag makes it count once.
    if (_outcomeCounted || level->GetLevelState() != LevelState::End) return;
    _outcomeCounted = true;
    // Game over shows its screen in the same call that ends the level; a win shows its screen later.
    const bool lost = Active(gm->_gameOverScreen);
    ++(lost ? TallyOf().losses : TallyOf().wins);
    engine::LogInfo() << "autoplay: level "
                      << (PlayerData::playerDataCls ? PlayerData::playerDataCls->GetCurrentLevel() + 1 : 0)
                      << (lost ? " lost" : " won") << " at frame " << TallyOf().frames;
}

// Returns true for as long as an ad is showing, even in frames where nothing is tapped, which
// keeps the bot from tapping the screens under it.
bool Autoplay::CloseAd() {
    AdsManager* ads = AdsManager::instance.Get();
    auto* network = ads ? dynamic_cast<LocalAdNetwork*>(&ads->Mediation()) : nullptr;
    const auto shown = network ? network->Showing() : std::nullopt;
    if (!shown) {
        _adFrames = 0;
        return false;
    }
    // A person waits for the countdown, and for a rewarded ad's reward before leaving it.
    if (!shown->closable || (shown->format == AdFormat::Rewarded && !shown->rewardEarned)) return true;
    // Counts only frames in which the ad may be left: the tap comes at frame 20, and the direct
    // close at frame 91 if the ad is still there.
    ++_adFrames;
    if (_adFrames == 20) {
        // The overlay's close button: top-right, a tenth of the width (at least 44 px), 16 px in.
        const glm::vec2 screen = engine::Input::Of(world()).ScreenSize();
        // On a 1080 px wide screen the side is 108, so the tap lands at x = 1080 - 16 - 54 = 1010
        // and y = 16 + 54 = 70. At 400 px the minimum applies: side 44, tap at (362, 38).
        const float side = std::max(44.0f, screen.x * 0.1f);
        Tap({screen.x - 16.0f - side * 0.5f, 16.0f + side * 0.5f});
    } else if (_adFrames > kAdPatienceFrames) {
        // Without a drawn overlay (no interface frame) the tap has nothing to land on.
        network->PressClose();
        // Starts the count again, so an ad that is still showing gets another tap 20 frames later.
        _adFrames = 0;
    }
    return true;
}

// Returns true when it has tapped something, which ends the bot's frame; false lets PlayThrow run.
// The order of the checks matters, since a screen lying over another one has to be dealt with
// first.
bool Autoplay::TapScreens() {
    GameManager* gm = GameManager::gameManagerCls.Get();
    // VisitMenus uses the manager and its level without testing them, so this check must stay
    // ahead of the call.
    if (!gm || !gm->GetLevel()) return false;
    // A missing button, or one whose centre cannot be found, gives false and sets no wait, so the
    // tap is tried again next frame.
    auto tapButton = [&](const engine::Handle<engine::ui::Button>& button) {
        if (!button) return false;
        const auto centre = services::WidgetCentre(button->sceneObject());
        if (!centre) return false;
        Tap(*centre);
        _wait = ReactionFrames() + 20;
        return true;
    };
    if (VisitMenus()) return true;
    // Checked before the start screen, or the bot would tap to start the level while this one is
    // still open. Without a usable button the checks below go on.
    if (Active(gm->_rateUsScreen)) {
        if (auto* later = gm->_rateUsScreen->FindDescendant("LaterButton")) {
            if (const auto centre = services::WidgetCentre(*later)) {
                Tap(*centre);
                _wait = ReactionFrames();
                return true;
            }
        }
    }
    if (Active(gm->_winScreen)) return tapButton(gm->_nextLevelButton);
    if (Active(gm->_gameOverScreen)) return tapButton(gm->_restartGmButton);
    Level* level = gm->GetLevel();
    if (level->GetLevelState() == LevelState::Start && Active(gm->_startScreen)) {
        // Tap the middle of the jar, well away from every button.
        const auto centre = services::WorldToScreen(world(), glm::vec3(0.0f, 5.0f, 0.0f));
        const glm::vec2 screen = engine::Input::Of(world()).ScreenSize();
        Tap(centre ? *centre : screen * 0.5f);
        _wait = ReactionFrames();
        return true;
    }
    // Only frames that get this far are counted, not those spent waiting or in an ad. 60 * 15 is
    // 900, so the 901st such frame taps restart and sets the count back to zero.
    if (level->GetLevelState() == LevelState::Play && level->CurrrentDolls <= 0 && _step == Step::Idle) {
        if (++_stuckFrames > kStuckFrames) {
            _stuckFrames = 0;
            return tapButton(gm->_restartButton);
        }
    }
    return false;
}

int Autoplay::OwnedSkins() const {
    GameManager* gm = GameManager::gameManagerCls.Get();
    DollsManager* catalogue = gm ? gm->GetDollsManager() : nullptr;
    // Without a catalogue the last count stands. Returning 0 here would make every owned skin look
    // newly won once the catalogue is back.
    if (!catalogue) return _ownedSkins;
    int owned = 0;
    for (int i = 0; i < static_cast<int>(catalogue->GetDolls().size()); ++i)
        owned += catalogue->SkinOpened(i);
    return owned;
}

// True only if a tap was queued. A hidden or missing widget changes nothing, and the caller's
// other checks still get their turn.
bool Autoplay::TapWidget(engine::SceneObject* widget, int extraWait) {
    if (!widget || !widget->ActiveInHierarchy()) return false;
    const auto centre = services::WidgetCentre(*widget);
    if (!centre) return false;
    Tap(*centre);
    _wait = ReactionFrames() + extraWait;
    return true;
}

// Makes one tap per call and finds its place again from what is open: lucky box, then settings,
// then shop. Only with none of them open does it decide on a new visit.
bool Autoplay::VisitMenus() {
    GameManager* gm = GameManager::gameManagerCls.Get();
    Level* level = gm->GetLevel();
    // The lucky box: open it for the ad; if no ad comes after a few tries, say no thanks.
    if (LuckyBoxOffer* offer = gm->GetLuckyBoxOffer(); offer && Active(gm->_luckyBoxScreen)) {
        if (offer->ShowsResult()) return TapWidget(&offer->_continueButton->sceneObject(), 60);
        // Tries 1 to 4 go to the open button, the fifth and later ones to the refusal. The count
        // returns to zero only with a new level.
        if (++_luckyTries <= 4) return TapWidget(&offer->_openButton->sceneObject(), 120);
        return TapWidget(&offer->_noThanksButton->sceneObject());
    }
    if (SettingsPopUp* settings = gm->GetComponentInChildren<SettingsPopUp>()) {
        auto* menu = settings->GetComponentInChildren<SettingsMenu>();
        // With `_menuTaps` at 2, two calls tap the switch and the third goes on to the cross.
        if (_menuTaps > 0 && menu) {
            --_menuTaps;
            return TapWidget(&menu->_vibrationsButton->sceneObject());
        }
        return TapWidget(&settings->Cross->sceneObject());
    }
    if (DollSkinShopPopUp* shopPopUp = gm->GetSkinShop(); shopPopUp && gm->SkinsOpen()) {
        DollSkinShop* shop = shopPopUp->GetShop();
        // The flag is set along with the tap, so one visit asks for at most one ad.
        if (shop && !_shopAdAsked && shop->_rewardButton && Active(&shop->_rewardButton->sceneObject())) {
            _shopAdAsked = true;
            return TapWidget(&shop->_rewardButton->sceneObject(), 90);
        }
        // Wear another owned skin now and then, then close the shop.
        for (int i = 0; shop && i < shop->SlotCount(); ++i) {
            // Locked slots and the highlighted one are passed over; each other slot gets its own
            // roll. A hit leaves the shop open, so the next call rolls again, and the shop closes
            // only when every roll misses.
            DollSkinSlot* slot = shop->GetSlot(i);
            if (slot && !slot->IsLocked() && !slot->IsHighlighted() && _random.Range(0, 3) == 0)
                return TapWidget(&slot->sceneObject());
        }
        return TapWidget(&shopPopUp->Cross->sceneObject());
    }
    // Before the first tap of a level, now and then, a visit to one of the menus.
    if (_menusPlanned || level->GetLevelState() != LevelState::Start || !Active(gm->_startScreen) ||
        Active(gm->_rateUsScreen))
        return false;
    // Set before the roll, so a level gets one decision even when that decision is to open
    // nothing.
    _menusPlanned = true;
    const int roll = _random.Range(0, 100);
    // Rolls below 25 open the settings, 25 to 54 the skins, and the rest neither. If the settings
    // button is missing, a low roll falls through to the skins.
    if (roll < 25 && gm->_settingsButton) {
        _menuTaps = 2;
        return TapWidget(&gm->_settingsButton->sceneObject());
    }
    if (roll < 55 && gm->_skinsButton && Active(gm->_skinsButtonObj)) {
        _shopAdAsked = _random.Range(0, 3) == 0;  // two visits in three ask for a random skin
        return TapWidget(&gm->_skinsButton->sceneObject());
    }
    return false;
}

// Advances the throw by one step per call: press, a number of moves, then release. It relies on
// OnFrame calling it again in later frames.
void Autoplay::PlayThrow() {
    GameManager* gm = GameManager::gameManagerCls.Get();
    Level* level = gm ? gm->GetLevel() : nullptr;
    Spawner* spawner = gm ? gm->GetSpawner() : nullptr;
    DragRigidbody* drag = spawner ? spawner->GetDragRigidbody() : nullptr;
    engine::Input& input = engine::Input::Of(world());
    if (!level || !drag || level->GetLevelState() != LevelState::Play) {
        // When play ends in the middle of a drag, the pointer is lifted so that it does not stay
        // pressed into the next screen.
        if (_step == Step::Drag) input.QueuePointerUp(_dragTo);
        _step = Step::Idle;
        return;
    }
    switch (_step) {
        case Step::Idle: {
            // Waits until a throwable sits in the slot; pressing earlier would have nothing to
            // grab.
            if (drag->GetGrabState() != GrabState::InSlot || !spawner->GetThrowableEntity()) return;
            Colba* colba = gm->GetColba();
            const glm::vec3 spawn = drag->transform().Position();
            // Without both borders the bot aims within 3 units on either side. With them, the
            // padding is taken off each end.
            float left = spawn.x - 3.0f, right = spawn.x + 3.0f;
            if (colba && colba->GetLeftBorder() && colba->GetRightBorder()) {
                left = colba->GetLeftBorder()->Position().x + drag->Padding();
                right = colba->GetRightBorder()->Position().x - drag->Padding();
            }
            const float targetX = ChooseTargetX(left, right);
            const glm::vec3 hang = spawn - glm::vec3(0.0f, kHangBelowSpawn, 0.0f);
            const auto from = services::WorldToScreen(world(), hang);
            // Only x differs from the start point, so the drag is level in the world.
            const auto to = services::WorldToScreen(world(), glm::vec3(targetX, hang.y, hang.z));
            // The step is still Idle here, so a point that cannot be projected just means another
            // try next frame.
            if (!from || !to) return;
            _dragFrom = *from;
            _dragTo = *to;
            input.QueuePointerDown(_dragFrom, true);
            // The total stays fixed for working out progress, while `_dragFrames` runs down.
            _dragTotal = _dragFrames = _random.Range(10, 26);
            _step = Step::Drag;
            return;
        }
        case Step::Drag: {
            --_dragFrames;
            // The count is lowered first, so the last move has t = 1 and lands exactly on the
            // target. With 20 frames in all, 15 left gives t = 0.25, eased to 0.0625 * 2.5, about
            // 0.16 of the way.
            const float t = 1.0f - static_cast<float>(_dragFrames) / static_cast<float>(_dragTotal);
            const float eased = t * t * (3.0f - 2.0f * t);  // a hand speeds up, then settles
            input.QueuePointerMove(_dragFrom + (_dragTo - _dragFrom) * eased);
            if (_dragFrames <= 0) _step = Step::Release;
            return;
        }
        case Step::Release:
            input.QueuePointerUp(_dragTo);
            // One counter is enough: the wait set below is at least 12 frames, so this release is
            // checked before another drag can begin.
            _pendingRelease = 2;
            _step = Step::Idle;
            _wait = ReactionFrames();
            return;
        default:
            _step = Step::Idle;
            return;
    }
}

// Picks the world x to drop at. `left` must not exceed `right`, because std::clamp requires
// ordered bounds.
float Autoplay::ChooseTargetX(float left, float right) {
    GameManager* gm = GameManager::gameManagerCls.Get();
    Spawner* spawner = gm ? gm->GetSpawner() : nullptr;
    // Stays null when the throwable is not a doll; the choice then goes straight to the columns.
    auto* held = spawner ? dynamic_cast<Doll*>(spawner->GetThrowableEntity()) : nullptr;
    std::vector<Doll*> dolls;
    if (gm) gm->sceneObject().GetComponentsInChildren(dolls);

    // A partner of the same level, highest first: the top of the pile is what a falling doll reaches.
    if (held) {
        Doll* best = nullptr;
        float bestY = -1e9f;
        for (Doll* doll : dolls) {
            if (doll == held || doll->IsDead() || !doll->GetAbilityToMerge() ||
                doll->GetLevel() != held->GetLevel())
                continue;
            const float y = doll->GetPosition().y;
            if (y > bestY) {
                bestY = y;
                best = doll;
            }
        }
        // About 15 rolls in 100 pass the partner by and use the columns, so play is not always the
        // obvious move. The clamp keeps the small sideways error inside the jar.
        if (best && _random.Range(0, 100) < 85)
            return std::clamp(best->GetPosition().x + _random.Range(-0.3f, 0.3f), left, right);
    }
    // Otherwise the lowest column of the pile, so the jar fills evenly and stays under the limit.
    float heights[kColumns];
    // Zero stands for an empty column, so parts below y = 0 do not lower it.
    for (float& h : heights) h = 0.0f;
    // Keeps the division below from being by zero when the borders meet.
    const float width = std::max(right - left, 0.01f);
    for (Doll* doll : dolls) {
        if (doll == held || doll->IsDead()) continue;
        for (DollPart* part : doll->GetParts()) {
            if (!part) continue;
            const glm::vec3 p = part->transform().Position();
            // With left = -3.5 and width 7, a part at x = 0 gives 3.5 and so column 3. Parts
            // outside the borders count towards the first or last column.
            const int column = std::clamp(static_cast<int>((p.x - left) / width * kColumns), 0, kColumns - 1);
            heights[column] = std::max(heights[column], p.y);
        }
    }
    // Starts from a random column and leaves it only for one more than 0.2 lower. On a flat pile
    // the random pick stands, where a plain minimum would favour the leftmost column.
    int lowest = _random.Range(0, kColumns);
    for (int c = 0; c < kColumns; ++c)
        if (heights[c] < heights[lowest] - 0.2f) lowest = c;
    // Lands in the middle part of the column, away from its edges. Column 2 with a roll of 0.5,
    // left = -3.5 and width 7 gives -3.5 + 7 * 2.5 / 7 = -1.
    return left + width * (static_cast<float>(lowest) + _random.Range(0.2f, 0.8f)) / kColumns;
}

// Remembers one release only, so there must be no second tap before the next OnFrame. That holds
// because OnFrame returns after any tap.
void Autoplay::Tap(glm::vec2 screen) {
    engine::Input& input = engine::Input::Of(world());
    input.QueuePointerDown(screen, true);
    // Released a frame later, as a finger would: a press and release in one frame is no press at all.
    _tapUp = screen;
    _tapUpPending = true;
}

}  // namespace dolljar
