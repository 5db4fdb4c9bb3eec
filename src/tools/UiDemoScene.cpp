/*
 * Builds a sandbox scene of interface widgets and keeps it moving. BuildUiDemo runs when the
 * registered scene is built: it lays out the camera, a screen canvas and a world-space canvas,
 * then gives the UiDemo component handles to the click text, the bar's fill and the floating
 * number. UiDemo animates the last two from one elapsed-time counter. The Play and Skins buttons
 * and the immediate button all end in CountClick.
 */
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateButton.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tools/DeveloperTools.h"

namespace dolljar {

namespace {

using engine::SceneObject;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

// The sandbox's palette: soft candy colours with a deep plum for outlines.
constexpr glm::vec4 kPlum{0.24f, 0.12f, 0.32f, 1.0f};
constexpr glm::vec4 kPink{1.0f, 0.45f, 0.62f, 1.0f};
constexpr glm::vec4 kMint{0.33f, 0.82f, 0.55f, 1.0f};
constexpr glm::vec4 kOrange{1.0f, 0.62f, 0.25f, 1.0f};
constexpr glm::vec4 kGrey{0.62f, 0.62f, 0.68f, 1.0f};
constexpr glm::vec4 kPanel{1.0f, 1.0f, 1.0f, 0.55f};

// Anchors run from {0, 0} at the top left, with y growing downwards. The title's y of 150 is
// therefore measured down from the top edge, while the shop, anchored at y 1 with -560, is placed
// up from the bottom edge.
SceneObject& Widget(SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size) {
    SceneObject& o = parent.world().CreateObject(name, &parent.transform());
    o.AddComponent<RectTransform>().Place(anchor, position, size);
    return o;
}

// The text gets a child object of its own, stretched over the parent, so the parent can carry an
// Image as well. Outline and shadow scale with the font size: 72 gives an outline of about 5 and a
// shadow offset of about 5.8.
Text& Label(SceneObject& parent, const std::string& text, float size) {
    SceneObject& o = parent.world().CreateObject("Label", &parent.transform());
    o.AddComponent<RectTransform>().Stretch();
    auto& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.outlineWidth = size * 0.07f;
    label.outlineColor = kPlum;
    label.shadowOffset = {0.0f, size * 0.08f};
    return label;
}

Button& RoundButton(SceneObject& parent, const std::string& name, const std::string& text, glm::vec4 color) {
    SceneObject& o = Widget(parent, name, {0.5f, 0.5f}, {0, 0}, {640, 150});
    auto& face = o.AddComponent<Image>();
    face.color = color;
    // Half the height of 150, which makes both ends full half circles; change the two together.
    face.cornerRadius = 75;
    Label(o, text, 72);
    return o.AddComponent<Button>();
}

// Drives the sandbox: counts clicks, fills the bar, floats the reward number, offers an immediate button.
class UiDemo : public engine::Component {
public:
    // Set by BuildUiDemo after the component is added; each is tested before use, so an empty one
    // just skips its part of the demo.
    engine::Handle<Text> clicksText;
    engine::Handle<Image> progressFill;
    engine::Handle<SceneObject> floating;
    int clicks = 0;

    void CountClick() {
        ++clicks;
        if (clicksText) clicksText->text = "Clicks: " + std::to_string(clicks);
    }

protected:
    void OnFrame(const engine::FrameTime& time) override {
        // Scaled time, so pausing through the time scale freezes the bar and the number.
        _elapsed += time.delta;
        // Fills over 3 s, then starts again, like the loader's bar.
        if (progressFill) progressFill->fillAmount = std::fmod(_elapsed, 3.0f) / 3.0f;
        if (floating) {
            // Runs from 0 to 1 every 2 s. At 0.5 s it is 0.25, which puts the number at y -2.75
            // with alpha 0.75.
            const float phase = std::fmod(_elapsed, 2.0f) / 2.0f;
            // Rises beside the immediate button, in the scene under the screen's widgets.
            floating->transform().SetPosition({1.25f, -3.0f + phase, 0.0f});
            if (auto* text = floating->GetComponentInChildren<Text>()) text->color.a = 1.0f - phase;
        }
    }
    void OnImmediateGui() override {
        const glm::vec2 screen = engine::UiSystem::Of(world()).ScreenSize();
        // Worked out from the current screen size on each call, so it follows a resize. A width of
        // 40% starting at 30% is centred: on a 1000 by 2000 screen the button spans x 300 to 700
        // and y 1800 to 1920.
        const glm::vec2 size(screen.x * 0.4f, screen.y * 0.06f);
        const engine::ui::UiRect rect{{screen.x * 0.3f, screen.y * 0.9f},
                                      {screen.x * 0.3f + size.x, screen.y * 0.9f + size.y}};
        if (engine::ui::ImmediateButton(world(), rect, "Immediate")) CountClick();
    }

private:
    float _elapsed = 0.0f;
};

void BuildUiDemo(engine::World& world) {
    SceneObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.transform().SetPosition({0, 0, -10});
    cameraObject.AddComponent<engine::Camera>().clearColor = {0.62f, 0.82f, 0.98f, 1.0f};

    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<engine::ui::Canvas>();
    auto& demo = canvas.AddComponent<UiDemo>();

    Label(Widget(canvas, "Title", {0.5f, 0.0f}, {0, 150}, {1000, 160}), "DOLL JAR", 130).color = {
        1.0f, 0.9f, 0.35f, 1.0f};
    demo.clicksText = &Label(Widget(canvas, "Clicks", {0.5f, 0.0f}, {0, 290}, {900, 90}), "Clicks: 0", 64);

    SceneObject& track = Widget(canvas, "Progress", {0.5f, 0.0f}, {0, 400}, {820, 64});
    auto& trackImage = track.AddComponent<Image>();
    trackImage.color = {kPlum.r, kPlum.g, kPlum.b, 0.35f};
    trackImage.cornerRadius = 32;
    SceneObject& fill = track.world().CreateObject("Fill", &track.transform());
    // The inset of 8 on each side leaves a bar 48 high inside the track's 64, and the fill's
    // radius of 24 is the track's 32 less the same 8, so the rounded ends run parallel.
    fill.AddComponent<RectTransform>().Stretch(8);
    auto& fillImage = fill.AddComponent<Image>();
    fillImage.color = kPink;
    fillImage.cornerRadius = 24;
    demo.progressFill = &fillImage;

    SceneObject& menu = Widget(canvas, "Menu", {0.5f, 0.0f}, {0, 760}, {700, 560});
    auto& column = menu.AddComponent<engine::ui::VerticalLayoutGroup>();
    column.spacing = 50;
    column.childAlignment = engine::ui::ChildAlignment::UpperCenter;
    // The callback holds demo by reference, so it must not run once that component is gone; demo
    // sits on the canvas above this button.
    RoundButton(menu, "Play", "PLAY", kMint).onClick.AddListener(demo, [&demo] { demo.CountClick(); });
    RoundButton(menu, "Skins", "SKINS", kOrange).onClick.AddListener(demo, [&demo] { demo.CountClick(); });
    RoundButton(menu, "Locked", "LOCKED", kGrey).interactable = false;

    SceneObject& shop = Widget(canvas, "Shop", {0.5f, 1.0f}, {0, -560}, {860, 420});
    auto& panel = shop.AddComponent<Image>();
    panel.color = kPanel;
    panel.cornerRadius = 48;
    auto& grid = shop.AddComponent<engine::ui::GridLayoutGroup>();
    grid.cellSize = {180, 180};
    grid.spacing = {30, 30};
    grid.padding = {30, 30, 30, 30};
    grid.constraint = engine::ui::GridConstraint::FixedColumnCount;
    grid.constraintCount = 4;
    grid.childAlignment = engine::ui::ChildAlignment::MiddleCenter;
    // One colour per slot, so the array must be as long as the loop below. The four greys match
    // the slots from index 4 on, which are not interactable and carry a question mark.
    const glm::vec4 slotColors[] = {kPink, kMint, kOrange, {0.55f, 0.6f, 1.0f, 1.0f},
                                    kGrey, kGrey, kGrey,   kGrey};
    for (int i = 0; i < 8; ++i) {
        SceneObject& slot = Widget(shop, "Slot" + std::to_string(i), {0, 0}, {0, 0}, {180, 180});
        auto& face = slot.AddComponent<Image>();
        face.color = slotColors[i];
        face.cornerRadius = 36;
        auto& button = slot.AddComponent<Button>();
        button.interactable = i < 4;
        if (i >= 4) Label(slot, "?", 90);
    }

    // A root with its own world-space canvas, so UiDemo can move it through the scene by position
    // instead of by screen layout.
    SceneObject& floating = world.CreateObject("Floating");
    floating.AddComponent<RectTransform>().sizeDelta = {300, 150};
    floating.AddComponent<engine::ui::Canvas>().mode = engine::ui::CanvasMode::WorldSpace;
    Label(floating, "+8", 56).color = {1.0f, 0.95f, 0.4f, 1.0f};
    demo.floating = &floating;

    AddDeveloperTools(world);
}

}  // namespace

void RegisterUiDemoScene(engine::World& world) { world.RegisterScene(kUiDemoScene, BuildUiDemo); }

}  // namespace dolljar
