/*
 * Builds the game's widgets as child objects in code. Widget and FullScreen create an object with
 * its rectangle, Panel and Label add a graphic to an object that already exists, and PushButton
 * and ShowNotice put those pieces together. The builders that return something return a reference
 * to what they just made, so a caller can go on adjusting it.
 */
#include "ui/UiKit.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/SoundManager.h"

namespace dolljar::uikit {

engine::SceneObject& Widget(engine::SceneObject& parent, const std::string& name, glm::vec2 anchor,
                            glm::vec2 position, glm::vec2 size) {
    engine::SceneObject& object = parent.world().CreateObject(name, &parent.transform());
    object.AddComponent<engine::ui::RectTransform>().Place(anchor, position, size);
    return object;
}

engine::SceneObject& FullScreen(engine::SceneObject& parent, const std::string& name) {
    engine::SceneObject& object = parent.world().CreateObject(name, &parent.transform());
    object.AddComponent<engine::ui::RectTransform>().Stretch();
    return object;
}

engine::ui::Image& Panel(engine::SceneObject& object, const glm::vec4& color, float cornerRadius,
                         bool catchesPointer) {
    auto& image = object.AddComponent<engine::ui::Image>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    image.raycastTarget = catchesPointer;
    return image;
}

engine::ui::Text& Label(engine::SceneObject& object, const std::string& text, float fontSize,
                        const glm::vec4& color, bool outline) {
    auto& label = object.AddComponent<engine::ui::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.shrinkToFit = true;
    // The rim and the soft shadow share this one switch, so a label without an outline has its
    // shadow left unset too.
    if (outline) {
        label.outlineWidth = 4.0f;
        label.outlineColor = glm::vec4(kInk.x, kInk.y, kInk.z, 0.9f);
        label.shadowOffset = glm::vec2(0.0f, 6.0f);
        label.shadowColor = glm::vec4(0.0f, 0.0f, 0.0f, 0.25f);
    }
    return label;
}

engine::ui::Button& PushButton(engine::SceneObject& parent, const std::string& name, const std::string& text,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const glm::vec4& color,
                               float fontSize) {
    engine::SceneObject& object = Widget(parent, name, anchor, position, size);
    // A darker lip under the face reads as a pressable, rounded candy button.
    engine::SceneObject& lip = Widget(object, "Lip", {0.5f, 0.5f}, {0.0f, 10.0f}, size);
    // The face colour at 70 %, with alpha forced to 1: kPink (1, 0.45, 0.66) gives (0.7, 0.315,
    // 0.462). A corner radius of half the height turns the short sides into half circles.
    Panel(lip, glm::vec4(color.x * 0.7f, color.y * 0.7f, color.z * 0.7f, 1.0f), size.y * 0.5f);
    engine::SceneObject& face = FullScreen(object, "Face");
    Panel(face, color, size.y * 0.5f);
    // Fully transparent, yet it has to be there: the lip and the face are made with catchesPointer
    // left at false.
    Panel(object, glm::vec4(0.0f), size.y * 0.5f, true);  // the hit area
    auto& button = object.AddComponent<engine::ui::Button>();
    // The button sits on the object with the invisible hit area, so it is pointed at the face, the
    // graphic a player sees.
    button.targetGraphic = face.GetComponent<engine::ui::Image>();
    // Every button clicks audibly (the sound player honours the player's sound switch).
    button.onClick.AddListener([] {
        // Looked up at each click rather than when the button is built, so a button made before
        // the sound manager still clicks, and without a manager the tap is silent.
        if (SoundManager::soundManagerCls) SoundManager::soundManagerCls->Tap();
    });
    engine::SceneObject& label = FullScreen(object, "Label");
    Label(label, text, fontSize);
    return button;
}

void ShowNotice(engine::Component& owner, const std::string& name, const std::string& text, float seconds) {
    constexpr int kNoticeSortOrder = 900;  // above the game's screens, below a full-screen ad
    // Under its owner, so it never outlives the timer that takes it away.
    engine::SceneObject& canvas = owner.world().CreateObject(name, &owner.transform());
    canvas.AddComponent<engine::ui::Canvas>().sortOrder = kNoticeSortOrder;
    engine::SceneObject& card = Widget(canvas, "Card", {0.5f, 0.0f}, {0.0f, 590.0f}, {980.0f, 120.0f});
    Panel(card, kDim, 30.0f);
    Label(FullScreen(card, "Text"), text, 44.0f);
    // The timer keeps a handle instead of a reference, as the notice may be destroyed before the
    // time is up; the null check then makes the callback do nothing.
    engine::Handle<engine::SceneObject> notice(&canvas);
    owner.InvokeAfter(
        seconds,
        [notice] {
            if (engine::SceneObject* o = notice.Get()) o->world().Destroy(*o);
        },
        engine::Clock::Unscaled);
}

}  // namespace dolljar::uikit
