#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace engine::ui {
class Text;
class Button;
class LayoutGroup;
}  // namespace engine::ui

namespace dolljar {

// A window cloned from its template over the level: a title, a close cross and a content area whose
// layout group lays out anew once after opening. The template gives the window its own canvas above the
// level's screens and a backdrop that takes every tap, so nothing under an open window reacts.
class PopUp : public engine::Component {
public:
    // Tuning, set by the template.
    engine::Handle<engine::ui::Text> TitleText;
    engine::Handle<engine::ui::Button> Cross;
    engine::Handle<engine::SceneObject> Content;  // carries a layout group; list items go under it

    virtual void Initialize(const std::string& title);
    void SetTitle(const std::string& title);
    virtual void OnClose();
    engine::SceneObject* GetContent() const { return Content.Get(); }
    bool LayoutGroupEnabled() const;

protected:
    // Lays the content out anew once its children are in place (items added after opening).
    void UpdateContent();

private:
    engine::Sequence UpdateLayoutGroup();
    void Destroy();

    engine::Handle<engine::ui::LayoutGroup> _layoutGroupComponent;
};

// The settings window; its controls are the SettingsMenu on its content.
class SettingsPopUp : public PopUp {
public:
    void Initialize(const std::string& title) override { PopUp::Initialize(title); }
};

}  // namespace dolljar
