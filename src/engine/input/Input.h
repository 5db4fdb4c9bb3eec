#pragma once
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/World.h"

namespace engine {

enum class Key { Z, Return, Escape, Space, F11, R, S, N, P };

// The primary pointer (mouse or first finger) and the keys, as seen by this frame. The platform layer
// (or a test) queues raw events between frames; OnFrameStart turns them into this frame's edges.
// Screen positions are in window pixels, origin at the top-left corner, y pointing down.
class Input : public Subsystem {
public:
    // The world's input, created on first use.
    static Input& Of(World& world);

    glm::vec2 PointerPosition() const { return _position; }
    bool PointerWentDown() const { return _wentDown; }  // pressed during this frame
    bool PointerHeld() const { return _held; }
    bool PointerWentUp() const { return _wentUp; }  // released during this frame
    bool KeyWentDown(Key key) const;

    // A touch screen is present (or mouse presses count as touches, the default on desktop).
    bool TouchSupported() const { return _touchScreen || mouseMakesTouches; }
    bool TouchBegan() const { return _wentDown && (_lastDownWasTouch || mouseMakesTouches); }
    bool mouseMakesTouches = true;

    glm::vec2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(glm::vec2 pixels) { _screenSize = pixels; }
    void SetTouchScreenPresent(bool present) { _touchScreen = present; }

    // Event injection (platform layer and tests). Applied at the start of the next frame, in order.
    void QueuePointerDown(glm::vec2 position, bool isTouch = false);
    void QueuePointerMove(glm::vec2 position);
    void QueuePointerUp(glm::vec2 position);
    void QueueKeyDown(Key key);

    void OnFrameStart(const FrameTime&) override;

private:
    struct Event {
        enum class Type { Down, Move, Up, Key } type;
        glm::vec2 position{0.0f};
        Key key = Key::Z;
        bool touch = false;
    };
    std::vector<Event> _queue;
    std::vector<Key> _keysDown;
    glm::vec2 _position{0.0f};
    glm::vec2 _screenSize{540.0f, 960.0f};
    bool _wentDown = false, _held = false, _wentUp = false;
    bool _lastDownWasTouch = false;
    bool _touchScreen = false;
};

}  // namespace engine
