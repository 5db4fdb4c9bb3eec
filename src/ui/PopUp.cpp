#include "ui/PopUp.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace dolljar {

void PopUp::Initialize(const std::string& title) {
    SetTitle(title);
    if (Cross) {
        // Virtual, so a derived window closes its own way; the listener dies with the window.
        Cross->onClick.AddListener(*this, [this] { OnClose(); });
    }
    engine::ui::LayoutGroup* group = Content ? Content->GetComponent<engine::ui::LayoutGroup>() : nullptr;
    if (!group)
        engine::LogWarning() << "pop-up '" << sceneObject().Name() << "' has no layout group on its content";
    _layoutGroupComponent = group;
    StartSequence(UpdateLayoutGroup());
}

void PopUp::SetTitle(const std::string& title) {
    if (TitleText) TitleText->text = title;
}

void PopUp::OnClose() { Destroy(); }

void PopUp::UpdateContent() { StartSequence(UpdateLayoutGroup()); }

bool PopUp::LayoutGroupEnabled() const { return _layoutGroupComponent && _layoutGroupComponent->Enabled(); }

engine::Sequence PopUp::UpdateLayoutGroup() {
    if (_layoutGroupComponent) _layoutGroupComponent->SetEnabled(false);
    co_await engine::EndOfFrame{};
    // Enabling lays out every child again, those created in the opening frame included.
    if (_layoutGroupComponent) _layoutGroupComponent->SetEnabled(true);
}

void PopUp::Destroy() {
    // Hidden at once so the rest of this frame's taps reach what was under it; gone at the frame's end.
    sceneObject().SetActive(false);
    world().Destroy(sceneObject());
}

}  // namespace dolljar
