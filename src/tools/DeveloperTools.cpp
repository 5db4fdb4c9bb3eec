/*
 * Puts the capture keys, the physics overlay and a canvas with the frame-rate label on one root
 * object, or hands back the one already in the world. The lookup goes by root name, so calling
 * this on every scene build does not stack copies. The label is built whatever showFps says and
 * only its active state differs, so a later call can reveal it.
 */
#include "tools/DeveloperTools.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tools/FPSDisplay.h"
#include "tools/PhysicsDebugView.h"
#include "tools/Screenshot.h"

namespace dolljar {

namespace {
const std::string kToolsName = "DeveloperTools";
constexpr int kToolsSortOrder = 1000;  // above every game canvas
}  // namespace

engine::SceneObject& AddDeveloperTools(engine::World& world, bool showFps) {
    // A root already marked for destruction does not count, so a fresh one is made in its place.
    for (const auto& root : world.Roots())
        if (root->Name() == kToolsName && !root->IsPendingDestroy()) {
            // A call with false changes nothing here, so it does not hide a label shown earlier.
            if (showFps)
                for (const auto& child : root->Children()) child->SetActive(true);
            return *root;
        }
    engine::SceneObject& tools = world.CreateObject(kToolsName);
    tools.KeepAcrossSceneLoads();
    tools.AddComponent<Screenshot>();
    tools.AddComponent<PhysicsDebugView>();
    tools.AddComponent<engine::ui::RectTransform>();
    tools.AddComponent<engine::ui::Canvas>().sortOrder = kToolsSortOrder;

    engine::SceneObject& labelObject = world.CreateObject("FPS", &tools.transform());
    labelObject.AddComponent<engine::ui::RectTransform>().Place({0, 0}, {24, 24}, {260, 60}).pivot = {0, 0};
    auto& label = labelObject.AddComponent<engine::ui::Text>();
    label.fontSize = 40;
    label.horizontalAlignment = engine::ui::HorizontalAlignment::Left;
    label.color = {1.0f, 1.0f, 1.0f, 0.9f};
    label.outlineWidth = 3;
    label.outlineColor = {0.15f, 0.1f, 0.2f, 1.0f};
    tools.AddComponent<FPSDisplay>().fpsText = &label;
    labelObject.SetActive(showFps);
    return tools;
}

}  // namespace dolljar
