#include "app/app_runner.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <memory>
#include <thread>

#ifdef FLIPDRIVE_WEB
#include <emscripten.h>
#endif

#include "content/audio_content.h"
#include "platform/app/facility.h"
#include "platform/app/options.h"
#include "platform/app/paths.h"
#include "platform/app/recorder.h"
#include "platform/app/script.h"
#include "platform/app/script_runner.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/scene_manager.h"
#include "platform/render/renderer.h"

FD_OPTION("--help", "", "show this help and exit")
FD_OPTION("--version", "", "print the version and exit")
FD_OPTION("--headless", "",
          "run without a window, sound card or network; frames have a fixed length")
FD_OPTION("--scene", "NAME", "start in scene NAME (default: the first of assets/scenes/build.json)")
FD_OPTION("--frames", "N", "exit after N frames")
FD_OPTION("--dt", "SECONDS", "real length of one headless frame (default 1/60)")
FD_OPTION("--seed", "N", "seed of the random numbers (default 1)")
FD_OPTION("--data-dir", "DIR", "folder of the preference store and save files")
FD_OPTION("--log-level", "LEVEL", "debug, info, warning, error or off (default info)")
FD_OPTION("--dev", "", "developer mode: overlays and development controls")
FD_OPTION("--touch", "", "behave as a touch-screen platform (touch layouts, tilt)")
FD_OPTION("--script", "FILE",
          "drive the run with a JSON script of timed steps (README: Scripted runs)")
FD_OPTION("--probe-out", "FILE", "write the script's probes as JSON lines to FILE (default stdout)")
FD_OPTION("--record", "FILE",
          "record every input event of the run as a script that --script replays")

#ifdef FLIPDRIVE_WEB
namespace app {
namespace {
eng::Engine* webEngine = nullptr;  // the running game, for the page's probes
}
}  // namespace app

// The page reads the running game with the script runner's probe paths
// ("Player/CarSystem.kph", "scene.name", "Canvas/Play.position"): the browser tests use it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fd_probe(const char* path) {
    static std::string out;
    std::string error;
    std::optional<eng::Json> v;
    if (app::webEngine) v = eng::ScriptRunner::probe(*app::webEngine, path, error);
    out = v ? v->dump() : eng::Json{{"error", app::webEngine ? error : "not running"}}.dump();
    return out.c_str();
}
#endif

namespace app {
namespace {

// One frame after another until the frame limit or a quit; the loop's own state, so the
// desktop's while loop and the browser's frame callback run the same frames.
struct FrameLoop {
    std::unique_ptr<eng::Engine> engine;
    std::optional<eng::Script> script;
    long long limit;
    double dt;
    bool fixedDt;
    bool headless;
    long long n = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    // A script without its own length also runs until its timed steps have happened.
    eng::ScriptRunner* runner = nullptr;
    bool untilTimedSteps = false;

    /// Runs one frame; false once the run is over.
    bool frame() {
        const bool timedLeft = untilTimedSteps && runner && runner->timedPending();
        if ((limit >= 0 && n >= limit && !timedLeft) || engine->quitRequested()) return false;
        double frameSeconds = dt;
        if (script && !script->frameTimes.empty() && !fixedDt) {
            // A recording replays its own frame lengths, windowed or not.
            frameSeconds = size_t(n) < script->frameTimes.size() ? script->frameTimes[size_t(n)] : dt;
        } else if (!headless) {
            // A window frame lasts what it really lasted (vsync paces it); the first frame
            // and stalls count as one nominal frame.
            const auto now = std::chrono::steady_clock::now();
            frameSeconds = std::chrono::duration<double>(now - last).count();
            last = now;
            if (n == 0 || frameSeconds <= 0) frameSeconds = dt;
        }
        engine->step(frameSeconds);
        ++n;
        return true;
    }
};

namespace fs = std::filesystem;

// What the command line asks to write is checked before anything starts, so a run that
// cannot write its results says so at once (exit code 2) instead of at its end.
int checkFiles(const eng::Options& opt) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "flipdrive: %s\n", message.c_str());
        return 2;
    };
    auto writable = [&](const char* option) -> std::string {
        const fs::path file = opt.get(option);
        std::error_code ec;
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, ec))
            return std::string(option) + ": the folder " + folder.string() + " does not exist";
        if (fs::exists(file, ec)) {
            if (fs::is_directory(file, ec))
                return std::string(option) + ": " + file.string() + " is a folder";
            if (access(file.c_str(), W_OK) != 0)
                return std::string(option) + ": " + file.string() + " cannot be written";
        } else if (access(folder.c_str(), W_OK) != 0) {
            return std::string(option) + ": the folder " + folder.string() + " cannot be written";
        }
        return {};
    };
    for (const char* option : {"--screenshot", "--probe-out", "--record"}) {
        if (!opt.has(option)) continue;
        if (auto message = writable(option); !message.empty()) return fail(message);
        // Writing a result over the script that drives the run would lose the script.
        if (opt.has("--script")) {
            std::error_code ec;
            if (fs::equivalent(opt.get(option), opt.get("--script"), ec))
                return fail(std::string(option) + " names the --script file itself");
        }
    }
    return 0;
}

}  // namespace

int run(int argc, const char* const* argv) {
    std::string error;
    auto parsed = eng::Options::parse(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "flipdrive: %s\n", error.c_str());
        return 2;
    }
    const eng::Options& opt = *parsed;
    if (opt.has("--help")) {
        std::fputs(eng::Options::helpText().c_str(), stdout);
        return 0;
    }
    if (opt.has("--version")) {
        std::printf("flipdrive %s\n", FLIPDRIVE_VERSION);
        return 0;
    }
    if (opt.has("--export-audio"))
        return content::AudioContent::exportCommand(opt.get("--export-audio"));
    if (opt.has("--log-level")) {
        eng::log::Level level;
        if (!eng::log::parseLevel(opt.get("--log-level"), level)) {
            std::fprintf(stderr,
                         "flipdrive: --log-level must be debug, info, warning, error or off\n");
            return 2;
        }
        eng::log::setLevel(level);
    }
    // A script is read whole before anything starts: an unreadable one ends the run here.
    std::optional<eng::Script> script;
    if (opt.has("--script")) {
        auto loaded = eng::loadScript(opt.get("--script"));
        if (!loaded) {
            std::fprintf(stderr, "flipdrive: %s\n", loaded.error().c_str());
            return 2;
        }
        script = std::move(loaded.value());
    }
    // The run's length: --frames, else the script's own, else until the player stops it.
    int64_t scriptFrames = -1, scriptSeed = 1;
    double scriptDt = 1.0 / 60.0;
    if (script) {
        scriptFrames = script->frames ? int64_t(*script->frames) : int64_t(script->lastFrame() + 1);
        if (script->dt) scriptDt = *script->dt;
        if (script->seed) scriptSeed = int64_t(*script->seed);
    }
    std::string bad;
    const auto frames =
        opt.wholeNumber("--frames", scriptFrames, 0, int64_t(eng::kMaxRunFrames), bad);
    const auto dt = bad.empty() ? opt.decimal("--dt", scriptDt, 0.0001, 10, bad) : std::nullopt;
    const auto seed = bad.empty() ? opt.wholeNumber("--seed", scriptSeed, 0,
                                                    std::numeric_limits<int64_t>::max(), bad)
                                  : std::nullopt;
    if (!bad.empty()) {
        std::fprintf(stderr, "flipdrive: %s\n", bad.c_str());
        return 2;
    }
    if (opt.has("--screenshot") && *frames == 0) {
        std::fprintf(stderr,
                     "flipdrive: --screenshot needs at least one frame (--frames 0 draws none)\n");
        return 2;
    }
    if (const int code = checkFiles(opt); code != 0) return code;
    eng::Random::seed(uint64_t(*seed));
    if (opt.has("--data-dir")) eng::Paths::setDataDir(opt.get("--data-dir"));

    const eng::EngineConfig config = eng::engineConfig(opt);
    auto enginePtr = std::make_unique<eng::Engine>(config);
    eng::Engine& engine = *enginePtr;
    if (!eng::FacilityRegistry::installAll(engine, opt)) return opt.refused() ? 2 : 1;

    auto* scenes = eng::SceneManager::of(engine);
    std::string scene = opt.get("--scene");
    if (scene.empty() && script && script->scene) scene = *script->scene;
    if (scene.empty() && !scenes->buildList().empty()) scene = scenes->buildList().front();
    if (scene.empty()) {
        eng::log::error(
            "no scene to start: give --scene NAME or list scenes in assets/scenes/build.json");
        return 1;
    }
    if (!scenes->sceneExists(scene)) {
        eng::log::error("no scene named \"{}\"", scene);
        return 1;
    }
    eng::RunRecorder* recorder = nullptr;
    if (opt.has("--record")) {
        recorder = &engine.addSystem(std::make_unique<eng::RunRecorder>(scene, uint64_t(*seed)));
        recorder->attach(engine);
    }
    eng::ScriptRunner* runner = nullptr;
    if (script) {
        runner = &engine.addSystem(
            std::make_unique<eng::ScriptRunner>(*script, opt.get("--probe-out")));
        if (!runner->ok()) return 2;
    }
    auto load = scenes->loadScene(scene);
    if (load->failed() || scenes->lastLoadErrors() > 0) {
        eng::log::error("scene \"{}\" has {} error(s)", scene, scenes->lastLoadErrors());
        return 1;
    }

    const bool untilTimedSteps =
        script && !script->frames && !opt.has("--frames") && script->lastTime() >= 0;
    if (*frames < 0 && config.headless)
        eng::log::info("running headless until stopped (give --frames N to end after N frames)");
    FrameLoop loop{std::move(enginePtr), std::move(script), (long long)*frames, *dt,
                   opt.has("--dt"), config.headless};
    loop.runner = runner;
    loop.untilTimedSteps = untilTimedSteps;
#ifdef FLIPDRIVE_WEB
    // The browser owns the loop: it calls a frame at each display refresh, and the engine
    // and the loop's state live on the heap until the page closes.
    auto* web = new FrameLoop(std::move(loop));
    webEngine = web->engine.get();
    emscripten_set_main_loop_arg(
        [](void* p) {
            if (!static_cast<FrameLoop*>(p)->frame()) emscripten_cancel_main_loop();
        },
        web, 0, 0);
    return 0;
#else
    while (loop.frame()) {
    }
#endif
    engine.notifyApplicationQuit();
    if (recorder && !recorder->save(opt.get("--record"))) return 1;
    int code = 0;
    if (runner && runner->waiting() > 0) {
        eng::log::error("{} script step(s) waited with \"until\" and never happened",
                        runner->waiting());
        code = 1;
    }
    if (auto* renderer = engine.system<eng::Renderer>()) {
        if (renderer->screenshotFailures() > 0) code = 1;
        if (opt.has("--screenshot") && renderer->screenshotPending()) {
            eng::log::error("the run ended before the screenshot's frame");
            code = 1;
        }
    }
    return code;
}

}  // namespace app
