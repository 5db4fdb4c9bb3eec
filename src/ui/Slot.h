#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Image;
class Button;
}  // namespace engine::ui

namespace dolljar {

struct DollSkinView;

// A selectable item of a pop-up's list: its picture, a lock overlay, a highlight for the active item and
// its own button. The template starts it locked (overlay shown, button not interactable) and unlit;
// Unlock only unlocks, and only Activate and DeactivateSlot switch the highlight.
class Slot : public engine::Component {
public:
    // Tuning, set by the template.
    engine::Handle<engine::ui::Image> ItemImage;
    engine::Handle<engine::ui::Image> _activateImage;
    engine::Handle<engine::SceneObject> _lockImage;

    void Initialize(int index);
    virtual void Initialize(const DollSkinView&) {}
    void Unlock();
    virtual void Activate();
    void DeactivateSlot();

    int GetIndex() const { return Index; }
    bool IsLocked() const;
    bool IsHighlighted() const;
    engine::ui::Button* GetButton() const { return SlotButton.Get(); }

protected:
    int Index = 0;
    engine::Handle<engine::ui::Button> SlotButton;
};

}  // namespace dolljar
