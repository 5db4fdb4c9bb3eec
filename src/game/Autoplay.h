#pragma once
#include <cstdint>
#include <set>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"

namespace dolljar {

class Level;

// A bot that plays like a person: waits for the throwable, drags it to a chosen spot (above a doll of
// the same level when it can see one, else over the lowest part of the pile), lets go, and taps through
// the win and game-over screens. Everything goes through injected pointer events, the real input path.
class Autoplay : public engine::Component {
public:
    struct Tally {
        uint64_t frames = 0;
        int throws = 0;
        int merges = 0;
        int wins = 0;
        int losses = 0;
        int levelsReached = 0;  // highest level number (stored index + 1) seen in play
        int skinsWon = 0;       // skins that became owned while the bot played
    };

    explicit Autoplay(uint64_t seed = 1) : _random(seed) {}

    // This run's counts so far (kept beyond the bot's own life, for the summary at exit).
    static const Tally& Counts() { return TallyOf(); }
    static void ResetCounts() { TallyOf() = Tally{}; }
    // "autoplay: frames=F throws=T merges=M wins=W losses=L levels_reached=R skins_won=S"
    static std::string SummaryLine();
    // Prints the summary once when the program ends (the app's autoplay runs).
    static void PrintSummaryAtExit();
    // Saves a picture of each first moment worth showing (start screen, a pile, a merge with its floating
    // number, the win and game-over screens, each obstacle kind at work) into `folder`; empty turns it off.
    static void SetCaptureFolder(std::string folder) { CaptureFolder() = std::move(folder); }

protected:
    void OnCreated() override;
    void OnFrame(const engine::FrameTime& time) override;

private:
    enum class Step { Idle, Press, Drag, Release, Done };

    static Tally& TallyOf();
    static std::string& CaptureFolder();
    void Capture(const std::string& name, int delayFrames);
    void WatchCaptures();
    void WatchOutcome();
    void PlayThrow();
    bool TapScreens();
    // Now and then opens the settings or the shop, plays with them and closes them; takes the lucky box.
    bool VisitMenus();
    bool TapWidget(engine::SceneObject* widget, int extraWait = 0);
    int OwnedSkins() const;
    bool CloseAd();
    float ChooseTargetX(float left, float right);
    void Tap(glm::vec2 screen);
    int ReactionFrames() { return _random.Range(12, 40); }

    engine::Random _random;
    engine::Subscription _merges;
    engine::Handle<Level> _watchedLevel;  // the level whose outcome is still to be counted
    bool _outcomeCounted = false;
    Step _step = Step::Idle;
    int _wait = 30;       // frames before the next action
    int _dragFrames = 0;  // frames the current drag has left
    int _dragTotal = 0;
    glm::vec2 _dragFrom{0.0f};
    glm::vec2 _dragTo{0.0f};
    int _stuckFrames = 0;     // frames in play with no throw left and no outcome
    int _adFrames = 0;        // frames an ad has been closable without closing
    int _pendingRelease = 0;  // frames until a release is checked
    glm::vec2 _tapUp{0.0f};
    bool _tapUpPending = false;
    std::string _pendingCapture;             // file name waiting for its frame
    int _captureDelay = -1;                  // frames until it is taken
    unsigned _captured = 0;                  // bit per picture already taken
    std::set<std::string> _capturedMoments;  // obstacle pictures already taken
    bool _scoreMergeSeen = false;
    bool _menusPlanned = false;  // this level's visit to the menus is decided
    int _menuTaps = 0;           // switch taps left in the open settings (pairs, so they end as found)
    bool _shopAdAsked = false;   // the open shop's random skin was asked for
    int _luckyTries = 0;         // taps on the lucky box's open button on this screen
    int _ownedSkins = -1;        // skins owned when last counted
};

}  // namespace dolljar
