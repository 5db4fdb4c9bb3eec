/*
 * Answers event system lookups and point queries by forwarding them to the world's interface
 * system.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/UiSystem.h"

namespace engine::ui {

EventSystem& EventSystem::Of(engine::World& world) { return UiSystem::Of(world).Events(); }

bool EventSystem::IsPointerOverUI(glm::vec2 screenPoint) const {
    return UiSystem::Of(_world).IsOverInterface(screenPoint);
}

}  // namespace engine::ui
