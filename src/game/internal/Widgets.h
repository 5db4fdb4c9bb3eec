#pragma once
#include <functional>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Handle.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine
namespace engine::ui {
class Text;
class Image;
class Button;
}  // namespace engine::ui

// The few widget and text calls the game flow makes, in one place.
namespace dolljar::widgets {

// The term in the current language (the term itself when it has no translation).
std::string Translate(const std::string& term);
void SetText(const engine::Handle<engine::ui::Text>& label, const std::string& text);
void SetColor(const engine::Handle<engine::ui::Image>& image, const glm::vec4& color);
void SetFill(const engine::Handle<engine::ui::Image>& image, float amount);
void AddClick(const engine::Handle<engine::ui::Button>& button, std::function<void()> action);
// The current press landed on no widget and no overlay: it is the player's touch on the jar.
bool PressOnPlayField(engine::World& world);

}  // namespace dolljar::widgets
