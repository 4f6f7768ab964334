// Frame cost of the scenes a player sees, on every quality level. The windowed cases need a
// display; run them as
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render
// to measure Mesa's software renderer (`make bench` does). The cases are named
// Windowed/<scene>/<quality>: TestTrack on all seven levels, levels as the level flow loads
// them (World1 and World2 with the level chosen in the save files, a Training scene) on
// Lowest, Medium and Highest; FLIPDRIVE_BENCH_SCENE=Name adds that scene on all seven.
// Counters: draw calls, triangles, static batches and processCpuMs, the CPU time of all our
// threads per frame (the software rasteriser spreads a frame over every core, so on a busy
// machine the wall time says more about the neighbours than about us).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/app/facility.h"
#include "platform/core/log.h"
#include "platform/data/scene_manager.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace {

struct Scene {
    std::string label;  ///< the case's name
    std::string scene;  ///< the scene file
    int level = -1;     ///< the level the save files choose for a host scene; -1: none
};

// A data folder of our own, so the level choices never touch a player's save files.
const std::string& dataDir() {
    static const std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "flipdrive-bench-XXXXXX").string();
        const char* made = mkdtemp(t.data());
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

std::unique_ptr<eng::Engine> makeEngine(bool headless, int quality, const Scene& s) {
    std::vector<std::string> args{"--width",    "1280",      "--height", "720",
                                  "--no-vsync", "--quality", std::to_string(quality),
                                  "--data-dir", dataDir()};
    if (headless) args.push_back("--headless");
    auto engine = eng::makeEngine(args);
    if (!engine) return nullptr;
    if (s.level >= 0) {
        // What a level button stores before it loads the host scene.
        game::SaveFiles::save(game::keys::save::LoadedLevel, s.level);
        game::SaveFiles::save(game::keys::save::LoadedLevelMainMenu, true);
    }
    eng::SceneManager::of(*engine)->loadScene(s.scene);
    return engine;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void run(benchmark::State& state, bool headless, const Scene& scene, int quality) {
    eng::log::setLevel(eng::log::Level::Warning);
    if (!headless) {
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("no display: run under xvfb-run (see the top of bench_render.cpp)");
            return;
        }
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    }
    auto engine = makeEngine(headless, quality, scene);
    if (!engine) {
        state.SkipWithError("the engine did not start");
        return;
    }
    auto* r = eng::Renderer::of(*engine);
    for (int i = 0; i < 30; ++i)
        engine->step(1.0 / 60);  // warm-up: the level's creation, uploads, batches, shaders
    double cpu = 0;
    const double start = processCpuMs();
    for (auto _ : state) {
        engine->step(1.0 / 60);
        cpu += r->stats().cpuMilliseconds;
    }
    state.counters["processCpuMs"] = (processCpuMs() - start) / double(state.iterations());
    const auto& s = r->stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["staticBatches"] = s.staticBatches;
    state.counters["meshRenderers"] = s.meshRenderers;
    state.counters["rendererCpuMs"] = cpu / double(state.iterations());
}

// "Very Low" -> "VeryLow": case names without spaces, for --benchmark_filter.
std::string bare(std::string name) {
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

void registerWindowed(const Scene& s, const std::vector<int>& levels) {
    for (int q : levels)
        benchmark::RegisterBenchmark(
            fmt::format("Windowed/{}/{}", s.label, bare(eng::Quality::names()[size_t(q)])).c_str(),
            [s, q](benchmark::State& st) { run(st, false, s, q); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

const bool kRegistered = [] {
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6}, three{0, 3, 6};
    registerWindowed({"TestTrack", "TestTrack"}, all);
    // Levels as a level button loads them: the host scene creates the chosen template.
    for (int level : {0, 5, 13, 22})
        registerWindowed({fmt::format("World1-Level{}", level + 1), "World1", level}, three);
    for (int level : {30, 47})
        registerWindowed({fmt::format("World2-Level{}", level + 1), "World2", level}, three);
    registerWindowed({"Training1", "Training1"}, three);
    if (const char* extra = std::getenv("FLIPDRIVE_BENCH_SCENE"); extra && *extra)
        registerWindowed({extra, extra}, all);
    benchmark::RegisterBenchmark("Headless/TestTrack/Medium", [](benchmark::State& st) {
        run(st, true, {"TestTrack", "TestTrack"}, 3);
    })->Unit(benchmark::kMicrosecond);
    dataDir();  // made before the clean-up is registered, so it outlives it
    std::atexit([] { std::filesystem::remove_all(dataDir()); });
    return true;
}();

}  // namespace
