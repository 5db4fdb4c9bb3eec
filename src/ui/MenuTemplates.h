#pragma once
#include <string>

#include "engine/core/Template.h"

namespace engine {
class SceneObject;
}

// The menus' templates and screens: one look for every window, built from the same kit as the level's
// screens. Pictures are the game's own, under content/ui/.
namespace dolljar::menus {

// The settings window; its rate-us control opens `storeUrl`.
engine::Template SettingsPopUpTemplate(const std::string& storeUrl);
// The skin shop window with its slot template and its reward button.
engine::Template DollSkinShopPopUpTemplate();
// The lucky box screen under the level's screen canvas, hidden, in its offer view; its root carries the
// LuckyBoxOffer.
engine::SceneObject& BuildLuckyBoxScreen(engine::SceneObject& canvas);
// The level's backdrop: a gradient with a pattern plane in front, carrying the BackgroundManager.
engine::SceneObject& BuildBackground(engine::SceneObject& levelRoot);

}  // namespace dolljar::menus
