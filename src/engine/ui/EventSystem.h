#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace engine {
class World;
class UiSystem;
}  // namespace engine

namespace engine::ui {

// Answers the two questions game code asks before treating a touch as a touch on the play field.
// Owned by the interface system; the pointer is read at the start of every frame, after input.
//
// Selection: pressing a button selects it; it stays selected until a later press lands elsewhere. That
// later press clears the selection only at the end of its frame, so during the frame of a touch that
// begins on the play field the earlier selection still counts and the touch is not taken as play.
class EventSystem {
public:
    static EventSystem& Of(engine::World& world);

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
    bool _pointerOverUI = false;
    bool _clearSelectionAtEndOfFrame = false;
};

}  // namespace engine::ui
