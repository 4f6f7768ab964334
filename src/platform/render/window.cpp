/*
 * Opens the SDL window with its GL context, reports its size and switches fullscreen. open() goes
 * in steps that depend on each other: video system, driver check, GL attributes, window, context,
 * version check. A step that fails sets `error` and returns null; only a missing vsync is let
 * through with a warning.
 */
#include "platform/render/window.h"

#include "platform/render/gl.h"

#include <string_view>

#include "platform/core/log.h"
#include "platform/render/gl_libraries.h"

namespace eng {

// The context goes before the window it was made for, and video stops last. Both handles may still
// be null, when open() gave up halfway.
NativeWindow::~NativeWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL quietly takes a driver that shows nothing; a window nobody can
    // see is an error unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not asked. With SDL_VIDEODRIVER=dummy the test is skipped
    // and the window opens on that driver.
    if (driver && (!asked || !*asked) &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        error = std::string("no display to open a window on (SDL found only its \"") + driver +
                "\" driver; start the game on a desktop or under xvfb-run)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // From here on an early return needs no cleanup of its own: dropping `native` destroys
    // whatever was made and stops video. The returns above have no such owner.
    auto native = std::make_shared<NativeWindow>();
#ifdef FLIPDRIVE_GLES
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Anti-aliasing is done in our own multisampled target, so the quality level can change
    // it at run time; the window's own buffer needs none.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    waitForGlLibraries();  // started at the "gl-libraries" facility
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Sides below 64 are raised to 64, so a configured 0 × 720 opens as 64 × 720.
    native->window =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(64, config.width), std::max(64, config.height), flags);
    if (!native->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    native->context = SDL_GL_CreateContext(native->window);
    if (!native->context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(native->window, native->context);
#ifndef FLIPDRIVE_GLES
    // The version is major × 10 + minor: 3.1 reads as 31, fails the test and is reported as "3.1".
    // The query needs a current context, so it follows SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is required; this driver offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
#endif
    if (SDL_GL_SetSwapInterval(config.vsync ? 1 : 0) != 0 && config.vsync)
        log::warn("vsync is not available: {}", SDL_GetError());
    std::unique_ptr<Window> w(new Window());
    w->native_ = std::move(native);
    w->fullscreen_ = config.fullscreen;
    log::info("window {}x{} ({}), OpenGL {} on {}", config.width, config.height,
              config.fullscreen ? "fullscreen" : "windowed",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

Window::~Window() = default;

Window* Window::instance() {
    return Engine::current() ? Engine::current()->system<Window>() : nullptr;
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(native_->window, &w, &h);
    return {w, h};
}

// At least 1 on each side, so a caller may divide by either one even if SDL reports 0.
glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    return {std::max(1, w), std::max(1, h)};
}

// `fullscreen_` changes only once SDL has agreed, so after a failure the next toggle tries the
// same switch again.
void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(native_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn("cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
        return;
    }
    fullscreen_ = on;
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(native_->window, title.c_str());
}

void Window::handleEvent(const SDL_Event& e) {
    // Repeats are skipped, or holding F11 down would flip the window back and forth.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) toggleFullscreen();
    }
    // Size changes need no work here: the renderer reads the drawable size every frame.
}

}  // namespace eng
