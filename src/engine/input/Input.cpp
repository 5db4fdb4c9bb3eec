/*
 * Collects raw pointer and key events in a queue and replays them in order when a frame starts, so
 * code reading the input sees one steady state until the next frame starts. The went-down and
 * went-up edges last a single frame. Position and held carry over until an event changes them.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Input& Input::Of(World& world) {
    if (Input* input = world.GetSubsystem<Input>()) return *input;
    return world.AddSubsystem<Input>();
}

bool Input::KeyWentDown(Key key) const {
    return std::find(_keysDown.begin(), _keysDown.end(), key) != _keysDown.end();
}

void Input::QueuePointerDown(glm::vec2 position, bool isTouch) {
    // Key::Z only fills the field before the touch flag; the Down case does not read it.
    _queue.push_back({Event::Type::Down, position, Key::Z, isTouch});
}
void Input::QueuePointerMove(glm::vec2 position) { _queue.push_back({Event::Type::Move, position}); }
void Input::QueuePointerUp(glm::vec2 position) { _queue.push_back({Event::Type::Up, position}); }
void Input::QueueKeyDown(Key key) { _queue.push_back({Event::Type::Key, {}, key}); }

void Input::OnFrameStart(const FrameTime&) {
    // A press and release queued together leave both edges true and held false, so a quick tap
    // still registers.
    _wentDown = _wentUp = false;
    _keysDown.clear();
    for (const Event& e : _queue) {
        switch (e.type) {
            case Event::Type::Down:
                _position = e.position;
                _wentDown = _held = true;
                _lastDownWasTouch = e.touch;
                break;
            case Event::Type::Move:
                _position = e.position;
                break;
            case Event::Type::Up:
                _position = e.position;
                _wentUp = true;
                _held = false;
                break;
            case Event::Type::Key:
                _keysDown.push_back(e.key);
                break;
        }
    }
    _queue.clear();
}

}  // namespace engine
