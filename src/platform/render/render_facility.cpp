// Installs the window (windowed runs) and the renderer into every engine, and reads the
// options of both.
#include <cctype>
#include <cmath>
#include <string>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/app/sdl_events.h"
#include "platform/core/debug_draw.h"
#include "platform/core/log.h"
#include "platform/render/gl_program_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

// Turns command-line options into an open window, a renderer and a quality level for each engine.
// installWindow hands the window to the engine as a system, and installRenderer looks it up there
// to build the GL backend on it, so the window must be in place first. A headless engine gets no
// window and therefore a renderer without a backend. A refused option or a failed start makes the
// installer return false.
FD_OPTION("--width", "N", "window width in pixels (default 1280)")
FD_OPTION("--height", "N", "window height in pixels (default 720)")
FD_OPTION("--fullscreen", "", "start fullscreen (F11 or Alt+Enter toggles)")
FD_OPTION("--windowed", "", "start in a window (the default)")
FD_OPTION("--no-vsync", "", "do not wait for the display's refresh")
FD_OPTION("--quality", "N", "graphics quality level 0..6 or its name (default 3, \"Medium\")")
FD_OPTION("--screenshot", "FILE", "write frame N of --frames N (default 1) to a PNG file and exit")

namespace {

// Refuses fractions as well as values out of range: 1280.5 fails the floor test, and so does NaN,
// which slips past both comparisons. `out` is written only on success.
bool readSize(const eng::Options& opt, const char* name, int fallback, int& out) {
    auto v = opt.number(name, fallback);
    if (!v || *v < 64 || *v > 16384 || std::floor(*v) != *v) {
        opt.refuse(fmt::format("{} takes a whole number of pixels from 64 to 16384", name));
        return false;
    }
    out = int(*v);
    return true;
}

// The default is stored first, so `out` holds a usable index even after a refusal. Names are tried
// before numbers: "very low" gives 1, "4" matches no name and is read as a number, and 7 or 2.5 is
// refused.
bool readQuality(const eng::Options& opt, int& out) {
    out = eng::Quality::kDefault;
    if (!opt.has("--quality")) return true;
    const std::string text = opt.get("--quality");
    const auto& names = eng::Quality::names();
    // Names in any case: "very low" is "Very Low".
    auto lower = [](std::string t) {
        for (char& c : t)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    // The comma operator stores the index, then yields true.
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(text)) return out = int(i), true;
    auto v = opt.number("--quality", 0);
    if (!v || *v < 0 || *v >= eng::Quality::count() || std::floor(*v) != *v) {
        opt.refuse(fmt::format("--quality takes 0..{} or a level name (\"Lowest\" ... \"Highest\")",
                               eng::Quality::count() - 1));
        return false;
    }
    out = int(*v);
    return true;
}

bool installWindow(eng::Engine& e, const eng::Options& opt) {
    if (e.config().headless) return true;
    eng::WindowConfig cfg;
    if (!readSize(opt, "--width", 1280, cfg.width) || !readSize(opt, "--height", 720, cfg.height))
        return false;
    // --windowed wins when both are given.
    cfg.fullscreen = opt.has("--fullscreen") && !opt.has("--windowed");
    cfg.vsync = !opt.has("--no-vsync");
    std::string error;
    auto window = eng::Window::open(cfg, error);
    if (!window) {
        eng::log::error("{} (run with --headless to play without a window)", error);
        return false;
    }
    // The engine takes ownership; the hub's handler keeps a plain reference, so the window must
    // outlive the delivery of events.
    eng::Window& w = e.addSystem(std::move(window));
    if (auto* hub = eng::SdlEventHub::of(e))
        hub->subscribe([&w](const SDL_Event& ev) { w.handleEvent(ev); });
    return true;
}

bool installRenderer(eng::Engine& e, const eng::Options& opt) {
    // The sizes are checked here too because a headless run skips the checks in installWindow and
    // still needs a size for its renderer.
    glm::ivec2 size{1280, 720};
    if (!readSize(opt, "--width", 1280, size.x) || !readSize(opt, "--height", 720, size.y))
        return false;
    int quality = 0;
    if (!readQuality(opt, quality)) return false;
    eng::Quality::apply(quality);
    auto& renderer = e.addSystem(std::make_unique<eng::Renderer>(e, size));
    eng::DebugDraw::setEnabled(e.config().developerMode);
    if (auto* window = e.system<eng::Window>()) {
        std::string error;
        eng::glprograms::keepIn(eng::Paths::dataDir() / "gl-programs");
        auto backend = eng::GlRenderer::create(window->native(), error);
        if (!backend) {
            eng::log::error("cannot start the renderer: {}", error);
            return false;
        }
        renderer.attachBackend(std::move(backend));
    }
    if (opt.has("--screenshot")) {
        const std::string file = opt.get("--screenshot");
        if (file.empty()) {
            opt.refuse("--screenshot needs a file name");
            return false;
        }
        // Without a backend requestScreenshot would only log and return false, so the option is
        // refused here instead.
        if (e.config().headless) {
            opt.refuse(
                "--screenshot needs a window; leave out --headless (use xvfb-run on a machine "
                "without a screen)");
            return false;
        }
        const auto frames = opt.number("--frames", 1);
        // A value below 1 becomes frame 1 and a fraction is cut off: 10.7 gives 10.
        const uint64_t at = frames && *frames >= 1 ? uint64_t(*frames) : 1;
        renderer.requestScreenshot(file, true, at);
    }
    return true;
}

}  // namespace

FD_FACILITY("window", 40, installWindow)
FD_FACILITY("renderer", 41, installRenderer)
