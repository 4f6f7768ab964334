// From a level choice to the level: the time from pressing a level button in the main
// menu to the end of the first frame of the level (the host scene and the level template
// it creates), and the longest frame on the way. Targets: at most 50 ms headless; no frame
// of the running scene over 33 ms while the load runs. The windowed case needs a display:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_levelflow
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "levelflow/level_loader_button.h"
#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/log.h"
#include "platform/data/scene_event.h"
#include "platform/data/scene_loader.h"
#include "platform/data/scene_manager.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// An object by path from a root, active or not (screens wait inactive until shown).
eng::GameObject* findAnyState(eng::Engine& e, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (eng::GameObject* root : e.rootObjects()) {
        if (root->name() != first) continue;
        eng::GameObject* at = root;
        size_t from = slash;
        while (at && from != std::string::npos) {
            const size_t next = path.find('/', from + 1);
            const std::string part = path.substr(from + 1, next == std::string::npos ? next : next - from - 1);
            eng::GameObject* found = nullptr;
            for (eng::Transform* c : at->transform().children())
                if (c->gameObject().name() == part) found = &c->gameObject();
            at = found;
            from = next;
        }
        if (at) return at;
    }
    return nullptr;
}

// The active level button captioned "Level 1".
eng::GameObject* levelOneButton(eng::Engine& e) {
    for (game::LevelLoaderButton* b : e.findAll<game::LevelLoaderButton>())
        if (b->Text && b->Text->text == "Level 1") return &b->gameObject();
    return nullptr;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void run(benchmark::State& state, bool headless) {
    eng::log::setLevel(eng::log::Level::Error);
    if (!headless) {
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("no display: run under xvfb-run (see the top of bench_levelflow.cpp)");
            return;
        }
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    }
    char tmpl[] = "/tmp/flipdrive-bench-XXXXXX";
    const std::filesystem::path data = mkdtemp(tmpl);
    eng::Paths::setDataDir(data);
    std::vector<std::string> args{"--width", "1280", "--height", "720", "--no-vsync"};
    if (headless) args.push_back("--headless");
    auto engine = eng::makeEngine(args);
    if (!engine) {
        state.SkipWithError("the engine did not start");
        return;
    }
    auto& scenes = *eng::SceneManager::of(*engine);
    double worstFrame = 0, worstMenuFrame = 0, loadFrame = 0, menuSum = 0, loadSum = 0, firstSum = 0;
    int frames = 0, menuFrames = 0, loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scenes.loadScene("MainMenu");
        engine->step(1.0 / 60);
        // The level list, as its menu button opens it; its buttons settle after their
        // entrance.
        if (eng::GameObject* menu = engine->find("Canvas/Screens"))
            eng::invokeMethod(*menu, "MenuScreens", "Show",
                              eng::CallArg::ofObject(findAnyState(*engine, "Canvas/Safe/Levels")));
        for (int i = 0; i < 90; ++i)
            engine->step(1.0 / 60);
        eng::GameObject* button = levelOneButton(*engine);
        if (!button) {
            state.SkipWithError("the main menu shows no level button \"Level 1\"");
            break;
        }
        // A mouse press on the button; the click comes with the release, in the input
        // step of the first timed frame, as a player's click does.
        eng::ScriptedInput in(*engine);
        const eng::Vec3 at = button->transform().position();
        in.mouseMove({at.x, at.y}).mouseButtonDown(0);
        engine->step(1.0 / 60);
        in.mouseButtonUp(0);
        state.ResumeTiming();
        bool inLevel = false;
        for (int n = 0; n < 30; ++n) {
            const auto t0 = Clock::now();
            const bool menuFrame = scenes.activeSceneName() == "MainMenu";
            engine->step(1.0 / 60);
            const double f = ms(Clock::now() - t0);
            worstFrame = std::max(worstFrame, f);
            ++frames;
            if (menuFrame && scenes.activeSceneName() == "MainMenu") {
                worstMenuFrame = std::max(worstMenuFrame, f);
                menuSum += f;
                ++menuFrames;
            }
            if (menuFrame && scenes.activeSceneName() != "MainMenu") {
                loadFrame = std::max(loadFrame, f);
                loadSum += f;
                ++loads;
            }
            if (inLevel) {
                firstSum += f;
                break;  // the level's first frame is done
            }
            inLevel = scenes.activeSceneName() == "World1";
        }
    }
    // Means per frame kind, and the worst of any frame (a busy machine shows in the worst).
    state.counters["menuFrameMs"] = menuFrames ? menuSum / menuFrames : 0;
    state.counters["replacingFrameMs"] = loads ? loadSum / loads : 0;
    state.counters["firstLevelFrameMs"] = loads ? firstSum / loads : 0;
    state.counters["worstMenuFrameMs"] = worstMenuFrame;
    state.counters["worstFrameMs"] = worstFrame;
    (void)loadFrame;
    state.counters["frames"] = double(frames) / double(std::max<int64_t>(1, state.iterations()));
    engine.reset();
    eng::Paths::setDataDir({});
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

void BM_LevelChoiceToFirstLevelFrameHeadless(benchmark::State& state) {
    run(state, true);
}
void BM_LevelChoiceToFirstLevelFrameWindowed(benchmark::State& state) {
    run(state, false);
}

}  // namespace

BENCHMARK(BM_LevelChoiceToFirstLevelFrameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelChoiceToFirstLevelFrameWindowed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

namespace {

// The parts of the level's first frame: creating the level template in a running host
// scene, and the whole host scene read and built at once.
void BM_LevelTemplateCreate(benchmark::State& state) {
    eng::log::setLevel(eng::log::Level::Error);
    auto engine = eng::makeEngine({"--headless"});
    auto& scenes = *eng::SceneManager::of(*engine);
    for (auto _ : state) {
        state.PauseTiming();
        scenes.loadScene("Training1");  // a level scene without a level loader
        engine->step(1.0 / 60);
        state.ResumeTiming();
        benchmark::DoNotOptimize(eng::instantiateTemplate(*engine, "Levels/Level (0)"));
        engine->step(1.0 / 60);
    }
}
void BM_HostSceneLoad(benchmark::State& state) {
    eng::log::setLevel(eng::log::Level::Error);
    auto engine = eng::makeEngine({"--headless"});
    auto& scenes = *eng::SceneManager::of(*engine);
    for (auto _ : state) {
        scenes.loadScene("World1");
        engine->step(1.0 / 60);
    }
}

}  // namespace

BENCHMARK(BM_LevelTemplateCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostSceneLoad)->Unit(benchmark::kMillisecond);
