#pragma once
#include <functional>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {

class Graphic;

// The listeners of a button, called in the order they were added.
class ClickEvent {
public:
    void AddListener(std::function<void()> action);
    // The listener is dropped once `owner` is destroyed, so a handler capturing it never runs late.
    void AddListener(const engine::Component& owner, std::function<void()> action);
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const;
    void Invoke();

private:
    struct Listener {
        std::function<void()> action;
        std::weak_ptr<const void> owner;
        bool owned = false;
    };
    std::vector<Listener> _listeners;
};

// A press-and-release on the widget (down and up both inside it) clicks it. While held it shows
// `pressedTint` and `pressedScale` (drawn only, so a release near the edge still counts and the
// transform's scale stays free for tweens); while not interactable it shows `disabledTint` and ignores
// the pointer, though it still covers what is under it.
class Button : public engine::Component {
public:
    // Looked up by type on every widget several times a frame: by bit, not by cast (see TypeSlot.h).
    static constexpr bool kListedByScene = true;

    ClickEvent onClick;
    bool interactable = true;
    glm::vec4 pressedTint{0.82f, 0.82f, 0.82f, 1.0f};  // multiplies the target graphic's colour
    glm::vec4 disabledTint{0.6f, 0.6f, 0.6f, 0.7f};
    float pressedScale = 0.94f;  // uniform scale while held, 0.8–1 (1 for none)
    // Drawn graphic that shows the states; the Image on the same object unless set.
    engine::Handle<Graphic> targetGraphic;

    // Clicks from code (tests, keyboard shortcuts): runs the listeners when active and interactable.
    void Click();
    bool IsPressed() const { return _pressed; }

    // The pointer went down on this button or came up (the interface system calls it).
    void SetPressed(bool pressed);
    // Shows the pressed / disabled state on the target graphic; the interface system calls it every
    // frame before drawing, so a change of `interactable` shows at once.
    void RefreshLook();

protected:
    void OnCreated() override;
    void OnDisabled() override;

private:
    bool _pressed = false;
};

}  // namespace engine::ui
