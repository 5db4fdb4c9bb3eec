/*
 * Wraps the widget calls so that an empty handle turns into a no-op and callers need no checks of
 * their own. Nothing is cached here; each call goes straight to the widget, the localization table
 * or the world's event system.
 */
#include "game/internal/Widgets.h"

#include "engine/core/Localization.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace dolljar::widgets {

std::string Translate(const std::string& term) { return engine::Localization::Instance().Translate(term); }

void SetText(const engine::Handle<engine::ui::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void SetColor(const engine::Handle<engine::ui::Image>& image, const glm::vec4& color) {
    if (image) image->color = color;
}

void SetFill(const engine::Handle<engine::ui::Image>& image, float amount) {
    if (image) image->fillAmount = amount;
}

// Listeners add up, so wiring a button twice runs both actions.
void AddClick(const engine::Handle<engine::ui::Button>& button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}

bool PressOnPlayField(engine::World& world) { return engine::ui::EventSystem::Of(world).PressOnPlayField(); }

}  // namespace dolljar::widgets
