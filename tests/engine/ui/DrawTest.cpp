#include <imgui.h>

#include <cfloat>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateButton.h"
#include "engine/ui/Text.h"

namespace {

using engine::SceneObject;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using engine::ui::UiRect;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// An ImGui context with the game's bold font built in memory: no GL, so drawing is checked on the draw
// lists' vertices.
class Drawn : public uitest::UiFixture {
protected:
    Drawn() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(540, 960);
        io.DeltaTime = uitest::kFrame;
        io.IniFilename = nullptr;
        fontLoaded = io.Fonts->AddFontFromFileTTF(kFont, 48.0f) != nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    ~Drawn() override { ImGui::DestroyContext(); }

    // Runs one ImGui frame around `draw` and returns the bounding box of what the background list got.
    template <class Fn>
    UiRect DrawnBounds(Fn draw, ImDrawList* (*list)() = &ImGui::GetBackgroundDrawList) {
        ImGui::NewFrame();
        draw();
        ImDrawList* l = list();
        UiRect box{glm::vec2(FLT_MAX), glm::vec2(-FLT_MAX)};
        for (const ImDrawVert& v : l->VtxBuffer) {
            box.min = glm::min(box.min, glm::vec2(v.pos.x, v.pos.y));
            box.max = glm::max(box.max, glm::vec2(v.pos.x, v.pos.y));
        }
        vertices = l->VtxBuffer.Size;
        ImGui::Render();
        return box;
    }

    bool fontLoaded = false;
    int vertices = 0;
};

using uitest::ExpectRect;

TEST_F(Drawn, ImagesAreDrawnOverTheirFilledPartAndSqueezedWhileHeld) {
    SceneObject& bar = MakeWidget(MakeCanvas(), "bar", {0, 0}, {100, 100}, {200, 100}, {0, 0});
    auto& image = bar.AddComponent<Image>();
    image.fillAmount = 0.5f;
    ExpectRect(DrawnBounds([&] { ui.Draw(); }), {{50, 50}, {100, 100}});

    image.fillAmount = 1.0f;
    image.color.a = 0.0f;  // fully transparent: nothing to draw
    DrawnBounds([&] { ui.Draw(); });
    EXPECT_EQ(vertices, 0);
    image.color.a = 1.0f;

    auto& button = bar.AddComponent<engine::ui::Button>();
    bar.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    bar.GetComponent<RectTransform>()->anchoredPosition = {200, 150};  // same rect, pivot at its centre
    Press({75, 75});
    const float s = button.pressedScale;
    ExpectRect(DrawnBounds([&] { ui.Draw(); }), {{100 - 50 * s, 75 - 25 * s}, {100 + 50 * s, 75 + 25 * s}});
}

TEST_F(Drawn, PicturesComeFromTheTextureSourceOnceAndCropWithTheFill) {
    int lookups = 0;
    ui.SetTextureSource([&](const std::string& path) {
        ++lookups;
        return path == "skins/cat.png" ? engine::UiTexture{7, {100, 50}} : engine::UiTexture{};
    });
    SceneObject& slot = MakeWidget(MakeCanvas(), "slot", {0, 0}, {0, 0}, {400, 400}, {0, 0});
    auto& picture = slot.AddComponent<Image>();
    picture.sprite = "skins/cat.png";
    picture.preserveAspect = true;  // 2:1 picture in a square: 200×100 pixels, centred vertically
    picture.fillAmount = 0.5f;
    ExpectRect(DrawnBounds([&] { ui.Draw(); }), {{0, 50}, {100, 150}});
    ImGui::NewFrame();
    ui.Draw();
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();
    ASSERT_FALSE(list.CmdBuffer.empty());
    EXPECT_EQ(list.CmdBuffer[0].TextureId, reinterpret_cast<ImTextureID>(uintptr_t{7}));
    float uvMax = 0.0f;
    for (const ImDrawVert& v : list.VtxBuffer) uvMax = std::max(uvMax, v.uv.x);
    EXPECT_NEAR(uvMax, 0.5f, 1e-4f) << "half filled shows the picture's left half, not a squeezed whole";
    ImGui::Render();
    EXPECT_EQ(lookups, 1);

    // A picture that cannot be loaded is said once and drawn as the image's colour.
    engine::LogCapture log;
    picture.sprite = "skins/missing.png";
    picture.fillAmount = 1.0f;
    ExpectRect(DrawnBounds([&] { ui.Draw(); }), {{0, 0}, {200, 200}});
    DrawnBounds([&] { ui.Draw(); });
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("skins/missing.png"));
}

TEST_F(Drawn, LabelsMeasureWithTheFontAndScaleWithTheCanvas) {
    ASSERT_TRUE(fontLoaded) << kFont << " is installed by the setup script";
    Text label;
    label.text = "+8";
    const glm::vec2 small = label.PreferredSize();
    label.fontSize = 96;
    const glm::vec2 big = label.PreferredSize();
    EXPECT_GT(small.x, 10.0f);
    EXPECT_NEAR(big.x / small.x, 2.0f, 0.05f);
    EXPECT_NEAR(big.y, 96.0f, 1e-3f);

    // Centred in a 400×200 rect at the canvas origin, drawn at half size on the 540×960 window.
    SceneObject& o = MakeWidget(MakeCanvas(), "label", {0, 0}, {0, 0}, {400, 200}, {0, 0});
    auto& text = o.AddComponent<Text>();
    text.text = "+8";
    text.fontSize = 96;
    const UiRect box = DrawnBounds([&] { ui.Draw(); });
    ASSERT_GT(vertices, 0);
    EXPECT_NEAR((box.min.x + box.max.x) * 0.5f, 100.0f, 3.0f);
    EXPECT_LE(box.max.x - box.min.x, big.x * 0.5f + 1.0f);
    EXPECT_GE(box.min.y, 50.0f - 24.0f - 1.0f);
    EXPECT_LE(box.max.y, 50.0f + 24.0f + 1.0f);

    text.horizontalAlignment = engine::ui::HorizontalAlignment::Left;
    EXPECT_NEAR(DrawnBounds([&] { ui.Draw(); }).min.x, 0.0f, 4.0f);
    text.text = "A much longer line than fits";
    text.shrinkToFit = true;
    EXPECT_LE(DrawnBounds([&] { ui.Draw(); }).max.x, 201.0f);
}

TEST(Label, MeasuresNothingWithoutAFont) {
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    Text label;
    label.text = "60 FPS";
    EXPECT_EQ(label.PreferredSize(), glm::vec2(0.0f));
}

// World units to pixels: an orthographic camera 10.8 × 19.2 units wide on the 540×960 window, so one
// unit is 50 pixels and the origin is the window's centre.
TEST_F(Drawn, WorldSpaceCanvasesSitAtTheirProjectedPositionAndNeverCatchThePointer) {
    ui.SetViewProjection(glm::ortho(-5.4f, 5.4f, -9.6f, 9.6f, -10.0f, 10.0f));
    SceneObject& floating = world.CreateObject("floating");
    floating.transform().SetPosition({1, 2, 0});
    floating.AddComponent<RectTransform>().sizeDelta = {200, 100};
    auto& canvas = floating.AddComponent<engine::ui::Canvas>();
    canvas.mode = engine::ui::CanvasMode::WorldSpace;
    SceneObject& label = world.CreateObject("label", &floating.transform());
    label.AddComponent<RectTransform>().Stretch();
    label.AddComponent<Image>();

    // Centre (1, 2) → pixels (320, 380); 0.01 units per canvas unit → 0.5 px per unit → 100 × 50 pixels.
    EXPECT_NEAR(canvas.ScaleFactor(), 0.5f, 1e-4f);
    ExpectRect(label.GetComponent<RectTransform>()->ScreenRect(), {{270, 355}, {370, 405}}, "", 1e-2f);
    ExpectRect(DrawnBounds([&] { ui.Draw(); }), {{270, 355}, {370, 405}}, "", 1e-2f);
    EXPECT_EQ(ui.Raycast({320, 380}), nullptr);

    // A perspective camera looking down +z from z = -10: a label behind it is not drawn.
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, -10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    ui.SetViewProjection(glm::perspective(glm::radians(40.0f), 540.0f / 960.0f, 0.1f, 100.0f) * view);
    floating.transform().SetPosition({0, 0, -20});
    DrawnBounds([&] { ui.Draw(); });
    EXPECT_EQ(vertices, 0);
    // In front, farther away is smaller.
    floating.transform().SetPosition({0, 0, 0});
    const float near = canvas.ScaleFactor();
    floating.transform().SetPosition({0, 0, 10});
    EXPECT_NEAR(canvas.ScaleFactor(), near * 0.5f, near * 0.01f);
}

TEST_F(Drawn, ImmediateButtonClicksOnReleaseInsideAndCountsAsInterface) {
    const UiRect rect{{100, 100}, {300, 180}};
    const glm::vec2 inside{200, 140};
    struct Case {
        const char* name;
        glm::vec2 down, up;
        bool clicks;
    };
    const Case cases[] = {
        {"inside", inside, inside, true},
        {"slid out", inside, {50, 50}, false},
        {"pressed outside", {50, 50}, inside, false},
    };
    engine::ui::ImmediateButton(world, rect, "Drop");
    Frame();  // on screen before the first press: a press belongs to what the player saw
    for (const Case& c : cases) {
        Press(c.down);
        EXPECT_FALSE(engine::ui::ImmediateButton(world, rect, "Drop")) << c.name;
        Release(c.up);
        EXPECT_EQ(engine::ui::ImmediateButton(world, rect, "Drop"), c.clicks) << c.name;
        Frame();
        EXPECT_FALSE(engine::ui::ImmediateButton(world, rect, "Drop")) << c.name << ": once only";
    }

    auto& events = engine::ui::EventSystem::Of(world);
    input.QueuePointerMove(inside);
    Frame();  // the rect drawn before this frame counts from the next one
    input.QueuePointerMove(inside);
    Frame();
    EXPECT_TRUE(events.IsPointerOverUI());
    Frame();
    EXPECT_FALSE(events.IsPointerOverUI()) << "a button no longer drawn no longer covers the field";

    const UiRect box =
        DrawnBounds([&] { engine::ui::ImmediateButton(world, rect, "Drop"); }, &ImGui::GetForegroundDrawList);
    ASSERT_GT(vertices, 8);
    EXPECT_GE(box.min.x, rect.min.x - 1.0f);
    EXPECT_LE(box.max.x, rect.max.x + 1.0f);
    EXPECT_GE(box.min.y, rect.min.y - 1.0f);
}

}  // namespace
