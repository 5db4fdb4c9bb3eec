/*
 * Gives rendering tests a headless window, a world with a renderer and camera, and helpers to add
 * boxes, advance a frame and compare pixels. The window is made once per suite, while the world is
 * rebuilt for each test, so no objects carry over. Pixels are read from the last frame drawn, so
 * Frame must come between a change and a read.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/GlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace rendertest {

constexpr int kSize = 64;  // pixels; small keeps software rendering quick
constexpr float kFrame = 1.0f / 60.0f;

// A headless GL window shared by the whole suite, and a fresh world with a renderer and a camera at the
// origin looking along +z per test.
class RenderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::GlWindow::Options options;
        options.size = {kSize, kSize};
        options.headless = true;
        auto created = engine::GlWindow::Create(options);
        ASSERT_TRUE(created) << created.error;
        window = std::move(created.window);
    }
    static void TearDownTestSuite() { window.reset(); }

    // The renderer and camera pointers refer to things the world owns and are valid only until
    // TearDown. Initialize returns an empty string on success.
    void SetUp() override {
        world = std::make_unique<engine::World>();
        renderer = &world->AddSubsystem<engine::Renderer>(*world);
        engine::RendererOptions options;
        options.imgui = useImGui;
        options.gles = window->IsGles();
        ASSERT_EQ(renderer->Initialize(options), "");
        renderer->SetViewport(kSize, kSize);
        engine::SceneObject& cam = world->CreateObject("camera");
        camera = &cam.AddComponent<engine::Camera>();
        camera->clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
        // At depth 5 half the view is 5 * tan(30°), about 2.89 units, for 32 pixels. A point at x
        // 1.6 thus lands about 18 pixels right of the centre.
        camera->fieldOfView = 60.0f;
    }
    // The world goes while the suite's window still exists, so the renderer is torn down before
    // its GL window.
    void TearDown() override { world.reset(); }

    engine::MeshRenderer& AddBox(const glm::vec3& position, std::shared_ptr<engine::Material> material,
                                 glm::vec3 size = glm::vec3(1.0f)) {
        engine::SceneObject& o = world->CreateObject("box");
        o.transform().SetPosition(position);
        return o.AddComponent<engine::MeshRenderer>(engine::Mesh::Box(size), std::move(material));
    }

    glm::ivec4 Pixel(int x, int y) const { return glm::ivec4(renderer->ReadPixel(x, y)); }
    glm::ivec4 Centre() const { return Pixel(kSize / 2, kSize / 2); }
    // One tick both advances the world by 1/60 s and draws it, so repeated calls also let time
    // pass.
    void Frame() { world->Tick(kFrame); }

    bool useImGui = false;
    static inline std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::World> world;
    engine::Renderer* renderer = nullptr;
    engine::Camera* camera = nullptr;
};

// Colour as 0–255 integers, for comparing with read-back pixels.
inline glm::ivec4 Bytes(const glm::vec4& c) {
    // For example 0.2, 0.6 and 0.8 become 51, 153 and 204; values outside 0 to 1 are clamped
    // first.
    return glm::ivec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

inline bool Near(const glm::ivec4& a, const glm::ivec4& b, int tolerance = 2) {
    // Only red, green and blue are compared; alpha is ignored.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

}  // namespace rendertest

namespace glm {
// It sits in namespace glm so that GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const ivec4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
}  // namespace glm
