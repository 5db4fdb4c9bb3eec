#pragma once
#include <functional>

namespace dolljar {

// What the menus ask of the level in play. The game flow controller fills these in when it opens a
// pop-up or shows the lucky box, each bound to itself through a handle, so a menu of a level that is gone
// calls nothing. Any route may be empty (a sandbox or a test); it is then skipped.
struct MenuRoutes {
    std::function<bool()> isPlaying;      // the level is in play (the settings' exit is offered only then)
    std::function<void()> restartLevel;   // back to the level's start screen
    std::function<void()> loadNextLevel;  // on to the next level (with its interstitial)
    std::function<void()> getRandomDoll;  // the lucky box's rewarded advertisement

    static void Call(const std::function<void()>& route) {
        if (route) route();
    }
};

}  // namespace dolljar
