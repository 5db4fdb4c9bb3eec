#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace {

using engine::SceneObject;
using engine::ui::Button;
using engine::ui::Image;

// One 200×100 button at the canvas's top-left (pixels 0–100, 0–50) and a plain panel beside it.
class ButtonClicks : public uitest::UiFixture {
protected:
    ButtonClicks() {
        SceneObject& canvas = MakeCanvas();
        SceneObject& o = MakeWidget(canvas, "play", {0, 0}, {0, 0}, {200, 100}, {0, 0});
        image = &o.AddComponent<Image>();
        button = &o.AddComponent<Button>();
        MakeWidget(canvas, "panel", {0, 0}, {400, 0}, {200, 100}, {0, 0}).AddComponent<Image>();
        button->onClick.AddListener([this] { calls.push_back("first"); });
        button->onClick.AddListener([this] { calls.push_back("second"); });
        button->onClick.AddListener([this] { calls.push_back("third"); });
    }

    Image* image = nullptr;
    Button* button = nullptr;
    std::vector<std::string> calls;
    const glm::vec2 inside{50, 25};
    const glm::vec2 outside{150, 25};
};

TEST_F(ButtonClicks, ListenersRunInTheOrderAddedOnceWhenReleasedInside) {
    Press(inside);
    EXPECT_TRUE(calls.empty()) << "a click happens on release";
    EXPECT_TRUE(button->IsPressed());
    Release(inside);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(button->IsPressed());
    Frame();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ButtonClicks, OnlyAPressAndReleaseBothOnTheButtonClicks) {
    struct Case {
        const char* name;
        glm::vec2 down, up;
        bool clicks;
    };
    const Case cases[] = {
        {"down and up inside", inside, {90, 45}, true},
        {"slid off before release", inside, outside, false},
        {"pressed elsewhere, released on it", outside, inside, false},
        {"pressed on the panel, released on it", {210, 25}, inside, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        Press(c.down);
        Release(c.up);
        EXPECT_EQ(!calls.empty(), c.clicks) << c.name;
    }
}

TEST_F(ButtonClicks, NotInteractableIgnoresThePointerAndCodeButStillCoversThePlayField) {
    button->interactable = false;
    Tap(inside);
    button->Click();
    EXPECT_TRUE(calls.empty());
    input.QueuePointerMove(inside);
    Frame();
    EXPECT_TRUE(engine::ui::EventSystem::Of(world).IsPointerOverUI());
    EXPECT_EQ(image->StateTint(), button->disabledTint);

    // Turning it off while held: the release does not click either.
    button->interactable = true;
    Press(inside);
    button->interactable = false;
    Release(inside);
    EXPECT_TRUE(calls.empty());

    button->interactable = true;
    Tap(inside);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(image->StateTint(), glm::vec4(1.0f));
}

TEST_F(ButtonClicks, InactiveOrCoveredButtonsDoNotClick) {
    button->sceneObject().SetActive(false);
    Tap(inside);
    button->Click();
    EXPECT_TRUE(calls.empty());
    button->sceneObject().SetActive(true);

    // A pop-up's backdrop on a higher canvas swallows the press.
    SceneObject& popUp = MakeCanvas("popup", 1);
    MakeWidget(popUp, "backdrop", {0, 0}, {0, 0}, {1080, 1920}, {0, 0}).AddComponent<Image>();
    Tap(inside);
    EXPECT_TRUE(calls.empty());
    popUp.SetActive(false);
    Tap(inside);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ButtonClicks, PressOnAChildLabelOrIconBelongsToTheButton) {
    SceneObject& icon = MakeWidget(button->sceneObject(), "icon", {0.5f, 0.5f}, {0, 0}, {40, 40});
    icon.AddComponent<Image>();
    Tap(inside);  // (50, 25) is the button's centre, where the icon sits
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ButtonClicks, ListenersBoundToAnOwnerEndWithItAndMayDestroyTheButton) {
    SceneObject& owner = world.CreateObject("owner");
    auto& component = owner.AddComponent<engine::ui::RectTransform>();
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(component, [this] { calls.push_back("owned"); });
    button->onClick.AddListener([this] {
        calls.push_back("destroyer");
        world.Destroy(button->sceneObject());
    });
    EXPECT_EQ(button->onClick.ListenerCount(), 2u);
    world.Destroy(owner);
    Frame();
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    Tap(inside);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroyer"}));
    Frame();
    EXPECT_EQ(world.FindObject("play"), nullptr);
}

TEST_F(ButtonClicks, HeldButtonShowsItsPressedLookOnlyWhileHeld) {
    engine::Handle<engine::ui::RectTransform> rect(button->GetComponent<engine::ui::RectTransform>());
    Press(inside);
    EXPECT_EQ(image->StateTint(), button->pressedTint);
    EXPECT_FLOAT_EQ(rect->DrawScale(), button->pressedScale);
    // The squeeze is drawn only: hit testing still sees the full rect, so a release at the edge counts.
    Release({99, 49});
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(image->StateTint(), glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(rect->DrawScale(), 1.0f);
    EXPECT_EQ(image->color, glm::vec4(1.0f)) << "the game's colour is left alone";

    // A face added after the button still shows the look.
    SceneObject& late =
        MakeWidget(*button->sceneObject().Parent(), "late", {0, 0}, {0, 400}, {200, 100}, {0, 0});
    auto& lateButton = late.AddComponent<Button>();
    auto& lateFace = late.AddComponent<Image>();
    Press({50, 225});
    EXPECT_EQ(lateFace.StateTint(), lateButton.pressedTint);
}

// The press after a button press is the play field's at once: nothing of the earlier one lingers.
TEST_F(ButtonClicks, APressElsewhereClearsTheSelectionAndBelongsToThePlayField) {
    using Target = engine::ui::EventSystem::PressTarget;
    auto& events = engine::ui::EventSystem::Of(world);
    EXPECT_FALSE(events.IsSelected());
    EXPECT_EQ(events.Press(), Target::None);
    Press(inside);
    EXPECT_EQ(events.Press(), Target::Widget);
    Release(inside);
    EXPECT_TRUE(events.IsSelected());
    EXPECT_EQ(events.Selected(), &button->sceneObject());
    Frame();
    EXPECT_EQ(events.Press(), Target::None) << "no press is held";

    // A component that asks during the frame of the next touch, as the tap-to-play gate does.
    struct Asker : engine::Component {
        std::vector<bool> seen;
        void OnFrame(const engine::FrameTime&) override {
            if (engine::Input::Of(world()).PointerWentDown())
                seen.push_back(engine::ui::EventSystem::Of(world()).PressOnPlayField());
        }
    };
    auto& asker = world.CreateObject("asker").AddComponent<Asker>();
    Press({300, 600});  // the play field
    EXPECT_EQ(asker.seen, std::vector<bool>{true});
    EXPECT_FALSE(events.IsSelected());
    EXPECT_EQ(events.Press(), Target::PlayField);
}

// A pop-up's modal canvas takes every press, on its own widgets or on nothing, so the button under it
// and the play field see none; hidden, it lets them have presses again.
TEST_F(ButtonClicks, AModalCanvasTakesEveryPressOverWhatIsUnderIt) {
    using Target = engine::ui::EventSystem::PressTarget;
    auto& events = engine::ui::EventSystem::Of(world);
    SceneObject& popup = MakeCanvas("popup", 5);
    popup.GetComponent<engine::ui::Canvas>()->modal = true;
    for (glm::vec2 at : {inside, glm::vec2{300, 600}}) {
        Tap(at);
        EXPECT_EQ(events.Press(), Target::Widget) << at.x;
        EXPECT_TRUE(events.IsPointerOverUI()) << at.x;
    }
    EXPECT_TRUE(calls.empty());
    popup.SetActive(false);
    Tap(inside);
    EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
