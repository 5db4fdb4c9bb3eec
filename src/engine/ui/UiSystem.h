#pragma once
#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {
class Canvas;
class EventSystem;
class Graphic;
}  // namespace engine::ui

namespace engine {

// A texture the render layer made for a picture: an ImGui texture id (the GL name) and its pixel size.
struct UiTexture {
    uintptr_t id = 0;
    glm::vec2 size{0.0f};
};

// Lays out, hit-tests and draws every canvas of a world. Created on first use, after the world's input,
// so that at the start of a frame the pointer is already this frame's.
//
// Each frame: OnFrameStart lays out dirty groups, finds the widget under the pointer, presses and clicks
// buttons (before any component's OnFrame, so a click's listeners run before the game looks at the touch);
// Draw, called by the renderer inside its ImGui frame, draws all canvases in sort order.
class UiSystem : public Subsystem {
public:
    static UiSystem& Of(World& world);
    explicit UiSystem(World& world);
    ~UiSystem() override;

    ui::EventSystem& Events() { return *_events; }

    // Draws every enabled canvas, lowest sort order first, into ImGui's background draw list (ImGui's own
    // windows stay above). Needs a current ImGui context inside NewFrame/Render; does nothing without one.
    void Draw();

    // Lays out every dirty layout group now (also done at frame start and before drawing).
    void UpdateLayout();
    // Topmost pointer-catching graphic at `screenPoint` over screen-space canvases, or nullptr (also
    // under a modal canvas that has no graphic there).
    ui::Graphic* Raycast(glm::vec2 screenPoint);
    // A pointer-catching graphic, a modal canvas or last frame's immediate rect covers `screenPoint`.
    bool IsOverInterface(glm::vec2 screenPoint);

    // Window size in pixels (defaults to the input's screen size).
    glm::vec2 ScreenSize() const;

    // The main camera's view-projection for this frame, which places world-space canvases. The render
    // layer sets it every frame; without it world-space canvases are not drawn.
    void SetViewProjection(const glm::mat4& viewProjection);
    bool HasViewProjection() const { return _hasViewProjection; }
    // World point → window pixels; false when it is behind the camera or no camera is known.
    bool WorldToScreen(const glm::vec3& world, glm::vec2& screen, float* depth = nullptr) const;

    // Turns a picture path (content-relative) into a texture; the render layer installs it. Pictures are
    // looked up once and remembered; a path it cannot load draws as a plain colour and logs once.
    using TextureSource = std::function<UiTexture(const std::string& path)>;
    void SetTextureSource(TextureSource source);
    UiTexture TextureFor(const std::string& path);

    void OnFrameStart(const FrameTime& time) override;
    void OnEndOfFrame(const FrameTime& time) override;

    // For Canvas and the immediate button.
    void AddCanvas(ui::Canvas& canvas);
    void RemoveCanvas(ui::Canvas& canvas);
    // Immediate rects are drawn over every canvas, later ones over earlier ones; each frame's rects
    // decide the owner of presses in the next frame (what the player saw when pressing).
    void AddImmediateRect(const ui::UiRect& rect) { _immediateRects.push_back(rect); }
    // An overlay that closes while it draws takes its rects back, so the next press reaches what is
    // under it instead of a screen that is gone.
    void RemoveImmediateRect(const ui::UiRect& rect);
    // The current press went down on this immediate rect, the topmost there.
    bool PressBelongsTo(const ui::UiRect& rect) const;

private:
    struct Impl;
    struct CanvasHit {
        ui::Graphic* graphic = nullptr;  // topmost pointer-catching graphic
        bool caught = false;             // a graphic or a modal canvas is there
    };
    CanvasHit HitCanvases(glm::vec2 screenPoint);
    // Index of the topmost of last frame's immediate rects at `screenPoint`, or -1.
    int TopImmediateRect(glm::vec2 screenPoint) const;
    World& _world;
    std::unique_ptr<ui::EventSystem> _events;
    std::unique_ptr<Impl> _impl;
    std::vector<ui::UiRect> _immediateRects;  // drawn this frame, tested the next
    std::vector<ui::UiRect> _lastImmediateRects;
    glm::mat4 _viewProjection{1.0f};
    bool _hasViewProjection = false;
};

}  // namespace engine
