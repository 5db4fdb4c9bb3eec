#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace engine {
class World;
class UiSystem;
}  // namespace engine

namespace engine::ui {

// Where a press belongs, decided once when it goes down: to the topmost thing under the pointer. From
// the top: immediate-mode overlays and buttons (the ad, developer tools; later ones over earlier ones),
// then screen canvases by sort order (a modal canvas takes every press), then the play field. Only the
// owner acts on the press, so one tap has exactly one effect. Owned by the interface system; the pointer
// is read at the start of every frame, after input.
//
// Selection: pressing a button selects it; a press anywhere else clears it at once.
class EventSystem {
public:
    enum class PressTarget {
        None,       // no press is held, nor went down or up this frame
        PlayField,  // nothing of the interface is under it: the game's own touch
        Widget,     // a screen canvas's widget, or anywhere on a modal canvas
        Overlay,    // an immediate-mode rect (a full-screen ad, a developer button)
    };

    static EventSystem& Of(engine::World& world);

    // The owner of the current press (held, or down or up this frame).
    PressTarget Press() const { return _press; }
    // The current press is the game's: what a press on an empty screen starts (a throw, the first tap).
    bool PressOnPlayField() const { return _press == PressTarget::PlayField; }

    // The pointer is over a widget that catches it (screen-space canvases, immediate buttons included).
    bool IsPointerOverUI() const { return _pointerOverUI; }
    bool IsPointerOverUI(glm::vec2 screenPoint) const;
    // A widget is currently selected.
    bool IsSelected() const { return static_cast<bool>(_selected); }
    engine::SceneObject* Selected() const { return _selected.Get(); }
    void SetSelected(engine::SceneObject* object) { _selected = object; }
    void ClearSelection() { _selected.Reset(); }
    // Topmost widget under the pointer this frame, or nullptr.
    engine::SceneObject* Hovered() const { return _hovered.Get(); }

private:
    friend class engine::UiSystem;
    explicit EventSystem(engine::World& world) : _world(world) {}

    engine::World& _world;
    engine::Handle<engine::SceneObject> _selected;
    engine::Handle<engine::SceneObject> _hovered;
    PressTarget _press = PressTarget::None;
    bool _pointerOverUI = false;
};

}  // namespace engine::ui
