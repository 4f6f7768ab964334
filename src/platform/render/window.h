#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, resizable, high-DPI aware,
// vsync on unless --no-vsync. F11 and Alt+Enter toggle fullscreen (desktop resolution).
// Headless engines have no Window (Window::instance() is null) and never touch SDL video.
// size() is in window coordinates, drawableSize() in pixels (they differ on high-DPI
// screens). Main thread only.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace eng {

struct WindowConfig {
    std::string title = "Flipdrive";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

/// The SDL window and its GL context; shared with the GL renderer so the context outlives
/// every GL object.
struct NativeWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~NativeWindow();
};

class Window final : public EngineSystem {
  public:
    /// Opens the window; null with `error` set when the display or GL 3.3 is unavailable.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    ~Window() override;
    /// The window of the current engine; null when headless.
    static Window* instance();

    glm::ivec2 size() const;
    glm::ivec2 drawableSize() const;
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    void setTitle(const std::string& title);

    const std::shared_ptr<NativeWindow>& native() const { return native_; }
    /// Handles window events and the fullscreen keys (subscribed to SdlEventHub).
    void handleEvent(const SDL_Event& e);

    int order() const override { return -900; }

  private:
    Window() = default;
    std::shared_ptr<NativeWindow> native_;
    bool fullscreen_ = false;
};

}  // namespace eng
