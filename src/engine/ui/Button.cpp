/*
 * Runs a button's click listeners and shows its held and disabled looks. SetPressed records the
 * press and RefreshLook turns that state into a tint on the target graphic and a draw scale on the
 * rect, while OnDisabled ends the press and puts the neutral look back.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ClickEvent::AddListener(std::function<void()> action) {
    _listeners.push_back({std::move(action), {}, false});
}

void ClickEvent::AddListener(const engine::Component& owner, std::function<void()> action) {
    // Keeps a weak watch on the owner's lifetime, which tells later whether the owner is gone
    // without keeping it alive.
    _listeners.push_back({std::move(action), owner.Lifetime().Watch(), true});
}

size_t ClickEvent::ListenerCount() const {
    // Entries of destroyed owners stay in the list; they are skipped here and in Invoke.
    return static_cast<size_t>(std::count_if(_listeners.begin(), _listeners.end(), [](const Listener& l) {
        return !l.owned || !l.owner.expired();
    }));
}

void ClickEvent::Invoke() {
    // A copy: a listener may add listeners, clear them, or destroy the button itself.
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& l : listeners)
        if (l.action && (!l.owned || !l.owner.expired())) l.action();
}

void Button::Click() {
    if (!IsActiveAndEnabled() || !interactable) return;
    onClick.Invoke();
}

void Button::SetPressed(bool pressed) {
    _pressed = pressed;
    RefreshLook();
}

void Button::RefreshLook() {
    // Switching `interactable` off ends a press for good: switching it back on does not bring the
    // pressed look back.
    if (_pressed && !interactable) _pressed = false;
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();  // the image may come after the button
    if (Graphic* target = targetGraphic.Get())
        target->SetStateTint(!interactable ? disabledTint : _pressed ? pressedTint : glm::vec4(1.0f));
    if (auto* rt = GetComponent<RectTransform>()) rt->SetDrawScale(_pressed ? pressedScale : 1.0f);
}

void Button::OnCreated() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    RefreshLook();
}

void Button::OnDisabled() {
    _pressed = false;
    if (Graphic* target = targetGraphic.Get()) target->SetStateTint(glm::vec4(1.0f));
    if (auto* rt = GetComponent<RectTransform>()) rt->SetDrawScale(1.0f);
}

}  // namespace engine::ui
