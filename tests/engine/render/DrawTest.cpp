/*
 * Renders small scenes through the fixture's real renderer and compares a few read-back pixels
 * with the colours expected there. The usual path is to build objects in the world, run Frame,
 * then read pixels, since a change to the scene shows only once another frame has been drawn.
 * Sample points follow from the fixture's 64 pixel square screen and 60° view, and the clear
 * colour is black, so a black pixel means nothing was drawn there. The last group switches ImGui
 * on and checks the interface drawing, its font and its picture textures.
 */
#include <imgui.h>
#include <stb_image.h>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "support/TempDir.h"

using engine::Material;
using namespace rendertest;

namespace {

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kTeal{0.2f, 0.6f, 0.8f, 1.0f};

using DrawTest = RenderFixture;

TEST_F(DrawTest, UnlitBoxAtTheCentreShowsItsColourThereAndTheClearColourAround) {
    for (const glm::vec4& color : {kRed, kTeal}) {
        SCOPED_TRACE(testing::PrintToString(Bytes(color)));
        auto& box = AddBox({0.0f, 0.0f, 5.0f}, Material::Unlit(color));
        Frame();
        EXPECT_TRUE(Near(Centre(), Bytes(color))) << testing::PrintToString(Centre());
        EXPECT_TRUE(Near(Pixel(1, 1), {0, 0, 0, 255}));
        // The box must go before the next colour is tried, or two boxes would fill the same place.
        world->DestroyImmediate(box.sceneObject());
    }
}

// A scene drawn smaller and stretched keeps every object where it was, over the whole screen.
TEST_F(DrawTest, ASceneDrawnAtAScaleLandsWhereAFullSizeOneDoes) {
    for (float scale : {0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        renderer->SetSceneScale(scale);
        // The box covers about columns 45 to 58 of the 64. At scale 0.25 the scene is 16 pixels
        // wide and the box only about three of them, yet pixel 52 must still be red after
        // stretching.
        auto& box = AddBox({1.6f, 0.0f, 5.0f}, Material::Unlit(kRed));
        Frame();
        EXPECT_FLOAT_EQ(renderer->SceneScale(), scale);
        EXPECT_TRUE(Near(Pixel(52, 32), Bytes(kRed))) << testing::PrintToString(Pixel(52, 32));
        EXPECT_TRUE(Near(Pixel(12, 32), {0, 0, 0, 255}));
        EXPECT_EQ(renderer->ReadPixels().size(), static_cast<size_t>(kSize * kSize * 4))
            << "the screen keeps its size";
        world->DestroyImmediate(box.sceneObject());
    }
    renderer->SetSceneScale(1.0f);
}

TEST_F(DrawTest, LitBoxKeepsItsHueUnderTheLight) {
    AddBox({0.0f, 0.0f, 5.0f}, Material::Lit(kRed));
    Frame();
    glm::ivec4 c = Centre();
    // The exact shade depends on the lighting, so only a clear lead of red over the other channels
    // is required.
    EXPECT_GT(c.r, 90);
    EXPECT_GT(c.r, c.g + 40);
    EXPECT_GT(c.r, c.b + 40);
}

// Catches a mirrored view: the world's +x must land on the right, +y at the top.
TEST_F(DrawTest, WorldAxesLandOnTheMatchingSidesOfTheScreen) {
    // The front face of a box at x 1.6 lies at depth 4.5, where half the view is about 2.6 units
    // for 32 pixels. Its edges at x 1.1 and 2.1 land near columns 45 and 58, so column 52 is well
    // inside, and column 12 is its mirror image.
    struct Case {
        glm::vec3 position;
        glm::ivec2 lit, dark;
    } cases[] = {
        {{1.6f, 0.0f, 5.0f}, {52, 32}, {12, 32}},
        {{-1.6f, 0.0f, 5.0f}, {12, 32}, {52, 32}},
        {{0.0f, 1.6f, 5.0f}, {32, 12}, {32, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.position.x) + "," + testing::PrintToString(c.position.y));
        auto& box = AddBox(c.position, Material::Unlit(kRed));
        Frame();
        EXPECT_TRUE(Near(Pixel(c.lit.x, c.lit.y), Bytes(kRed)));
        EXPECT_TRUE(Near(Pixel(c.dark.x, c.dark.y), {0, 0, 0, 255}));
        world->DestroyImmediate(box.sceneObject());
    }
}

TEST_F(DrawTest, EachRendererColoursItsOwnInstanceOfASharedMaterial) {
    auto shared = Material::Unlit(kRed);
    auto& left = AddBox({-1.6f, 0.0f, 5.0f}, shared);
    auto& right = AddBox({1.6f, 0.0f, 5.0f}, shared);
    // The write must give the left renderer a material of its own; if it reached the shared one,
    // the right box and the shared material would turn green too.
    left.SetColor(kGreen);
    Frame();
    EXPECT_TRUE(Near(Pixel(12, 32), Bytes(kGreen)));
    EXPECT_TRUE(Near(Pixel(52, 32), Bytes(kRed)));
    EXPECT_EQ(shared->GetColor(Material::kBaseColor), kRed);
    EXPECT_EQ(right.GetColor(), kRed);
    EXPECT_FALSE(right.HasOwnMaterial());

    // A new shared material replaces the instance the colour write made.
    left.SetSharedMaterial(Material::Unlit(kTeal));
    Frame();
    EXPECT_TRUE(Near(Pixel(12, 32), Bytes(kTeal)));
}

TEST_F(DrawTest, NearerBoxHidesTheFartherOneWhicheverIsMadeFirst) {
    // Both orders are tried because drawing without a depth test would let the box drawn last win,
    // which a single order could hide.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        std::vector<engine::SceneObject*> made;
        auto addNear = [&] { made.push_back(&AddBox({0, 0, 4}, Material::Lit(kGreen)).sceneObject()); };
        auto addFar = [&] {
            made.push_back(&AddBox({0, 0, 8}, Material::Unlit(kRed), glm::vec3(3.0f)).sceneObject());
        };
        if (nearFirst) {
            addNear();
            addFar();
        } else {
            addFar();
            addNear();
        }
        Frame();
        glm::ivec4 c = Centre();
        EXPECT_GT(c.g, c.r) << testing::PrintToString(c);
        // The second round reuses the same world, so the boxes of the first must be gone before it
        // starts.
        for (auto* o : made) world->DestroyImmediate(*o);
    }
}

TEST_F(DrawTest, GlassLetsWhatIsBehindItShowThroughTinted) {
    AddBox({0, 0, 9}, Material::Unlit(kRed), glm::vec3(4.0f));
    AddBox({0, 0, 4}, Material::Glass());
    Frame();
    glm::ivec4 c = Centre();
    // Plain red is (255, 0, 0), so the three checks together rule out opaque glass, glass that is
    // not drawn, and glass that adds no green or blue.
    EXPECT_GT(c.r, 60) << "the red box should show through";
    EXPECT_FALSE(Near(c, Bytes(kRed), 4)) << "the glass should change the colour a little";
    EXPECT_GT(c.g + c.b, 10);
}

TEST_F(DrawTest, BackdropGradientComesFromItsTwoNamedColours) {
    const glm::vec4 top{0.2f, 0.4f, 0.9f, 1.0f}, bottom{0.9f, 0.7f, 0.3f, 1.0f};
    auto& backdrop = world->CreateObject("backdrop")
                         .AddComponent<engine::MeshRenderer>(nullptr, Material::Backdrop(top, bottom));
    Frame();
    // The vignette darkens the edges a little, so the top and bottom rows are compared loosely.
    EXPECT_TRUE(Near(Pixel(32, 0), Bytes(top), 25)) << testing::PrintToString(Pixel(32, 0));
    EXPECT_TRUE(Near(Pixel(32, kSize - 1), Bytes(bottom), 25))
        << testing::PrintToString(Pixel(32, kSize - 1));

    // The old top colour is about (51, 102, 230), which fails both limits below, so a write that
    // did not reach the picture would be noticed.
    backdrop.SetColor(Material::kBackdropTop, kGreen);
    Frame();
    glm::ivec4 t = Pixel(32, 0);
    EXPECT_GT(t.g, 200);
    EXPECT_LT(t.r, 40);
}

TEST_F(DrawTest, LineShowsItsColourAndNothingWithoutPoints) {
    auto& line = world->CreateObject("line").AddComponent<engine::LineRenderer>();
    // At depth 5 this is a band a little over 3 pixels high around the middle row, so row 5 stays
    // clear. The ends at x -3 and 3 lie just outside the view, which reaches about 2.9 to each
    // side.
    line.width = 0.3f;
    line.color = kGreen;
    line.SetPositions({{-3, 0, 5}, {3, 0, 5}});
    Frame();
    EXPECT_TRUE(Near(Centre(), Bytes(kGreen)));
    EXPECT_TRUE(Near(Pixel(32, 5), {0, 0, 0, 255}));

    line.SetPositionCount(0);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255}));
}

TEST_F(DrawTest, ParticlesShowWhilePlayingAndAreGoneAfterTheirLifetime) {
    engine::SceneObject& o = world->CreateObject("burst");
    o.transform().SetPosition({0, 0, 5});
    auto& burst = o.AddComponent<engine::ParticleBurst>();
    // Without speed or gravity the particles stay where they start, so the centre pixel alone
    // tells whether they are shown.
    burst.speed = 0.0f;
    burst.gravity = 0.0f;
    burst.startSize = 1.0f;
    burst.lifetime = 0.5f;
    burst.startColor = kGreen;
    burst.Play();
    Frame();
    EXPECT_GT(Centre().g, 150);
    // Forty more frames of 1/60 s are about 0.67 s, past the 0.5 s lifetime.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255}));
}

TEST_F(DrawTest, SkinnedMeshFollowsItsBoneNotItsOwnTransform) {
    auto mesh = engine::Mesh::Box();
    // Every vertex hangs on bone 0 with full weight, and the identity bind pose below adds no
    // offset, so the box must appear exactly where the bone is.
    mesh->boneIndices.assign(mesh->positions.size(), glm::uvec4(0));
    mesh->boneWeights.assign(mesh->positions.size(), glm::vec4(1, 0, 0, 0));
    engine::SceneObject& bone = world->CreateObject("bone");
    engine::SceneObject& body = world->CreateObject("body");
    body.transform().SetPosition({0, 0, 5});  // would be the centre if the renderer's transform were used
    auto& skinned = body.AddComponent<engine::SkinnedMeshRenderer>();
    skinned.SetMesh(mesh);
    skinned.SetSharedMaterial(Material::Unlit(kRed));
    skinned.bones = {&bone};
    skinned.bindPoses = {glm::mat4(1.0f)};

    bone.transform().SetPosition({1.6f, 0, 5});
    Frame();
    EXPECT_TRUE(Near(Pixel(52, 32), Bytes(kRed)));
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255}));

    // Moving the bone a second time shows that its place is read again for the next frame, not
    // kept from the first.
    bone.transform().SetPosition({-1.6f, 0, 5});
    Frame();
    EXPECT_TRUE(Near(Pixel(12, 32), Bytes(kRed)));
    EXPECT_TRUE(Near(Pixel(52, 32), {0, 0, 0, 255}));
}

TEST_F(DrawTest, SkinWeightsBlendBetweenBones) {
    auto mesh = engine::Mesh::Box();
    // Each vertex takes half of bone 0 and half of bone 1. With the bones at x -1.6 and 1.6 that
    // gives -0.8 + 0.8 = 0, the screen centre.
    mesh->boneIndices.assign(mesh->positions.size(), glm::uvec4(0, 1, 0, 0));
    mesh->boneWeights.assign(mesh->positions.size(), glm::vec4(0.5f, 0.5f, 0, 0));
    engine::SceneObject& a = world->CreateObject("a");
    engine::SceneObject& b = world->CreateObject("b");
    a.transform().SetPosition({-1.6f, 0, 5});
    b.transform().SetPosition({1.6f, 0, 5});
    engine::SceneObject& body = world->CreateObject("body");
    body.transform().SetPosition({0, 0, 5});
    auto& skinned = body.AddComponent<engine::SkinnedMeshRenderer>();
    skinned.SetMesh(mesh);
    skinned.SetSharedMaterial(Material::Unlit(kRed));
    skinned.bones = {&a, &b};
    skinned.bindPoses = {glm::mat4(1.0f), glm::mat4(1.0f)};
    Frame();
    EXPECT_TRUE(Near(Centre(), Bytes(kRed))) << "half of each bone puts the box midway";
    EXPECT_TRUE(Near(Pixel(52, 32), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(12, 32), {0, 0, 0, 255}));

    // A bone that is gone leaves its share at the renderer's own place: halfway between bone a (x -1.6)
    // and the renderer (x 0), the box is centred at x -0.8, left of the screen centre.
    world->DestroyImmediate(b);
    Frame();
    // Around x -0.8 the front face covers about columns 16 to 28, so column 23 is inside it and
    // column 40 is clear.
    EXPECT_TRUE(Near(Pixel(23, 32), Bytes(kRed)));
    EXPECT_TRUE(Near(Pixel(40, 32), {0, 0, 0, 255}));
}

TEST_F(DrawTest, ScreenshotIsWrittenAfterTheFrameWithItsPixels) {
    testing_support::TempDir dir;
    AddBox({0, 0, 5}, Material::Unlit(kRed));
    const std::string path = (dir / "shot.png").string();
    // This only records the request; the file is written during the next Frame, which is why the
    // log capture surrounds that call.
    engine::RequestScreenshot(path);
    EXPECT_EQ(engine::LastScreenshotRequest(), path);
    {
        engine::LogCapture log;
        Frame();
        EXPECT_TRUE(log.Contains("Saved screenshot " + path));
    }
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the offsets below can
    // count 4 bytes per pixel.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    // Rows follow one another without gaps, so pixel (32, 32) starts at (32 * 64 + 32) * 4 = 8320
    // bytes.
    const stbi_uc* centre = pixels + ((kSize / 2) * kSize + kSize / 2) * 4;
    EXPECT_TRUE(Near({centre[0], centre[1], centre[2], centre[3]}, Bytes(kRed)));
    // Row 0 of the file is the top of the screen (GL reads bottom-up).
    const stbi_uc* topLeft = pixels;
    EXPECT_TRUE(Near({topLeft[0], topLeft[1], topLeft[2], 255}, {0, 0, 0, 255}));
    stbi_image_free(pixels);
}

TEST_F(DrawTest, ScreenshotIntoAMissingFolderIsAnErrorNamingThePath) {
    engine::RequestScreenshot("/nonexistent-folder/shot.png");
    engine::LogCapture log;
    Frame();
    // Exactly one error is expected, so a failure reported twice would also fail here.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("/nonexistent-folder/shot.png"));
}

// Draws a full-screen rectangle from the immediate-mode hook; proves it runs inside the UI frame.
class FullScreenPanel : public engine::Component {
public:
    bool hadContext = false;

protected:
    // The background list lies behind ImGui's own windows but over the scene, and the rectangle is
    // far larger than the 64 pixel screen, so it must hide the red box.
    void OnImmediateGui() override {
        hadContext = ImGui::GetCurrentContext() != nullptr;
        if (hadContext)
            ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {1000, 1000}, IM_COL32(0, 255, 0, 255));
    }
};

// The renderer owns the ImGui context and loads the game's font as its default.
class DrawWithInterfaceTest : public RenderFixture {
protected:
    // The flag is set in the constructor because the fixture's SetUp, which GoogleTest calls after
    // construction, passes it to the renderer.
    DrawWithInterfaceTest() { useImGui = true; }
};

TEST_F(DrawWithInterfaceTest, InterfaceIsDrawnOverTheScene) {
    AddBox({0, 0, 5}, Material::Unlit(kRed));
    auto& panel = world->CreateObject("panel").AddComponent<FullScreenPanel>();
    Frame();
    EXPECT_TRUE(panel.hadContext);
    EXPECT_TRUE(Near(Centre(), Bytes(kGreen)));
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(kSize));
}

TEST_F(DrawWithInterfaceTest, GameFontIsTheDefaultAtFortyEightPixels) {
    // ImGui takes the first font of the atlas as the default unless another is set.
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->FontSize, 48.0f);
    EXPECT_NE(std::string(font->ConfigData->Name).find("DejaVuSans-Bold"), std::string::npos)
        << font->ConfigData->Name;
}

TEST_F(DrawWithInterfaceTest, InterfacePicturesBecomeTexturesWithTheirSize) {
    testing_support::TempDir dir;
    const std::string picture = (dir / "icon.png").string();
    // WritePng returns an empty string on success. The picture is 4 wide and 2 high, 4 bytes per
    // pixel, so a swapped width and height would show in the size check below.
    ASSERT_EQ(engine::WritePng(picture, 4, 2, std::vector<uint8_t>(4 * 2 * 4, 255)), "");
    engine::UiSystem& ui = engine::UiSystem::Of(*world);
    Frame();  // the renderer hands the interface its picture loader while drawing
    engine::UiTexture texture = ui.TextureFor(picture);
    EXPECT_NE(texture.id, 0u);
    EXPECT_EQ(texture.size, glm::vec2(4, 2));

    engine::LogCapture log;
    // A picture that cannot be loaded yields id 0 and a log line naming it.
    EXPECT_EQ(ui.TextureFor((dir / "missing.png").string()).id, 0u);
    EXPECT_TRUE(log.Contains("missing.png"));
}

}  // namespace
