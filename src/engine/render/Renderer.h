#pragma once
#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

struct RendererOptions {
    bool gles = false;  // shaders get "#version 300 es" instead of "#version 330 core"
    bool imgui = true;  // create the ImGui context and draw the UI layer each frame
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    float fontSize = 48.0f;  // pixels
};

// Draws the world with its main camera each frame: backdrop, opaque meshes (lit), contact shadows,
// glass and other transparent meshes back to front, lines, particles; then the UI inside an ImGui frame
// (the UI system's Draw, then the world's immediate-mode widgets), then pending screenshots.
// Needs a current GL context (the app's window, or a headless one in tests).
class Renderer : public Subsystem {
public:
    explicit Renderer(World& world);
    ~Renderer() override;

    static Renderer* Of(World& world) { return world.GetSubsystem<Renderer>(); }

    // Compiles the shaders and, if asked, creates the ImGui context with the default font.
    // Returns an empty string on success, else what failed.
    [[nodiscard]] std::string Initialize(const RendererOptions& options);
    bool Initialized() const;

    // Framebuffer size in pixels; also handed to the input's screen size and ImGui's display size.
    void SetViewport(int width, int height);
    int ViewportWidth() const;
    int ViewportHeight() const;

    // Share of the viewport's pixels per side the 3D scene is drawn at (0.1–1), then stretched to the
    // full viewport; the interface is always drawn at full size. 1 draws straight to the screen.
    void SetSceneScale(float scale);
    float SceneScale() const;

    // Developer overlays (the physics view): world-space segments drawn over the lines pass as thin
    // camera-facing ribbons `width` world units wide (0.005–0.05), every frame until replaced; an empty
    // list draws none.
    struct DebugSegment {
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        glm::vec4 color{1.0f};
    };
    void SetDebugSegments(std::vector<DebugSegment> segments, float width = 0.015f);

    // Off: OnRender only walks the scene and builds the draw list, without GL calls (benchmarks).
    bool submitToGpu = true;

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int renderers = 0;  // renderers visited
    };
    const Stats& LastFrameStats() const;

    // Blocks until GL has finished every draw handed to it (benchmarks keep GPU time out of CPU figures).
    void WaitForGpu() const;

    // Reads the framebuffer now (top-left origin, RGBA, 8 bits per channel).
    std::vector<uint8_t> ReadPixels() const;
    glm::u8vec4 ReadPixel(int x, int y) const;

    void OnRender(const FrameTime& time) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
