/*
 * Builds an SDL window with a GL context and owns both until destruction. Create picks the video
 * driver, starts SDL's video subsystem, opens the window and then makes the context, trying
 * desktop GL before GL ES. A failing step undoes the earlier ones and hands back a reason instead
 * of a window. The destructor releases the same things in reverse order.
 */
#include "engine/platform/GlWindow.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
// Mesa keeps a few allocations for the life of the process. Its libraries are pinned (never unloaded)
// so the leak report can name them, and those reports are silenced; leaks in our own code still fail.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL_mesa\nleak:libLLVM\nleak:libglapi\nleak:libgbm\nleak:libGLX_"
           "mesa\n"
           "leak:libdbus\nleak:libSDL2\n";
}
namespace {
// RTLD_NOLOAD finds only libraries already in the process, and RTLD_NODELETE then keeps them
// there. It must therefore run after a context exists, once the driver has been loaded; names that
// aren't loaded give null and are skipped.
void PinGraphicsDrivers() {
    for (const char* name :
         {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
          "libLLVM-15.so.1", "libglapi.so.0", "libgbm.so.1", "libEGL.so.1", "libGL.so.1"})
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
}  // namespace
#else
namespace {
void PinGraphicsDrivers() {}
}  // namespace
#endif

namespace engine {

namespace {
// Tries one GL flavour; returns the context or null.
SDL_GLContext TryContext(SDL_Window* window, bool gles) {
    // SDL reads these attributes when the context is created. Both attempts set all three, so the
    // ES try (3.0) inherits nothing from the failed core try (3.3).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    return SDL_GL_CreateContext(window);
}
}  // namespace

GlWindow::CreateResult GlWindow::Create(const Options& options) {
    CreateResult result;
    // Headless always means the offscreen driver, even when SDL_VIDEODRIVER says otherwise; a windowed
    // run goes back to SDL's own choice (the variable, else the first driver that works).
    if (options.headless) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
#if SDL_VERSION_ATLEAST(2, 24, 0)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
#endif
    }
    // The driver is chosen here, so the hint above must already be set. Each successful init needs
    // one matching quit, made by the failure paths below or by the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        result.error = std::string("no video device (") + SDL_GetError() + ")" +
                       (options.headless ? "" : "; on a machine without a display, run with --headless");
        return result;
    }
    // The window's pixel format depends on these, so they come before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable && !options.headless) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen && !options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.size.x, options.size.y, flags);
    if (!window) {
        result.error = std::string("the window could not be opened (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
    bool gles = false;
    SDL_GLContext context = TryContext(window, false);
    if (!context) {
        gles = true;
        context = TryContext(window, true);
    }
    if (!context) {
        // The message is built before the cleanup, since later SDL calls may replace the text
        // SDL_GetError returns.
        result.error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context could be made (") +
                       SDL_GetError() +
                       "); update the graphics driver, or try --headless for the software renderer";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
    SDL_GL_MakeCurrent(window, context);
    PinGraphicsDrivers();
    SDL_GL_SetSwapInterval(options.vsync && !options.headless ? 1 : 0);
    // The object is made only once everything has succeeded, because its destructor also quits the
    // video subsystem. The constructor is private, which rules out make_unique.
    result.window.reset(new GlWindow());
    result.window->_window = window;
    result.window->_context = context;
    result.window->_gles = gles;
    // Stores the mode actually used, so a headless run that asked for fullscreen starts as false.
    result.window->_fullscreen = options.fullscreen && !options.headless;
    return result;
}

GlWindow::~GlWindow() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// With high DPI allowed this can exceed the requested size: a 540x960 window on a 2x display may
// give 1080x1920.
glm::ivec2 GlWindow::PixelSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return {w, h};
}

void GlWindow::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window)); }

void GlWindow::ToggleFullscreen() {
    _fullscreen = !_fullscreen;
    // Desktop fullscreen resizes the window to the display instead of changing the video mode, so
    // read PixelSize again afterwards.
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(_window),
                            _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace engine
