#pragma once
#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace engine {

// An SDL window with a GL context current on it. Headless: SDL's offscreen driver (a real GL context
// through Mesa, no display).
class GlWindow {
public:
    struct Options {
        glm::ivec2 size{540, 960};
        bool headless = false;
        bool resizable = true;
        bool fullscreen = false;
        bool vsync = true;
        std::string title = "dolljar";
    };
    struct CreateResult {
        std::unique_ptr<GlWindow> window;
        std::string error;  // readable reason (no display, no GL 3.3 / ES 3.0 context); empty on success
        explicit operator bool() const { return window != nullptr; }
    };
    [[nodiscard]] static CreateResult Create(const Options& options);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    glm::ivec2 PixelSize() const;  // drawable size
    bool IsGles() const { return _gles; }
    void Swap();
    void ToggleFullscreen();
    void* NativeHandle() const { return _window; }  // SDL_Window*, for the platform layer only

private:
    GlWindow() = default;
    void* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
    bool _fullscreen = false;
};

}  // namespace engine
