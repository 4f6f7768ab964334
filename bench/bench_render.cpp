// Frame cost of the TestTrack scene. The windowed case needs a display; run it as
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render
// to measure Mesa's software renderer; FLIPDRIVE_BENCH_SCENE=World1 measures another scene. Counters: draw calls, triangles, static batches and
// the renderer's own CPU time per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/app/facility.h"
#include "platform/core/log.h"
#include "platform/data/scene_manager.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace {

std::unique_ptr<eng::Engine> makeEngine(bool headless, int quality) {
    const std::string q = std::to_string(quality);
    std::vector<std::string> args{"--width",    "1280",      "--height", "720",
                                  "--no-vsync", "--quality", q};
    if (headless) args.push_back("--headless");
    auto engine = eng::makeEngine(args);
    if (!engine) return nullptr;
    // FLIPDRIVE_BENCH_SCENE measures another scene (a level) the same way.
    const char* scene = std::getenv("FLIPDRIVE_BENCH_SCENE");
    eng::SceneManager::of(*engine)->loadScene(scene && *scene ? scene : "TestTrack");
    return engine;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void run(benchmark::State& state, bool headless) {
    eng::log::setLevel(eng::log::Level::Warning);
    if (!headless) {
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("no display: run under xvfb-run (see the top of bench_render.cpp)");
            return;
        }
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    }
    auto engine = makeEngine(headless, int(state.range(0)));
    if (!engine) {
        state.SkipWithError("the engine did not start");
        return;
    }
    auto* r = eng::Renderer::of(*engine);
    for (int i = 0; i < 10; ++i)
        engine->step(1.0 / 60);  // warm-up: uploads, batches
    double cpu = 0;
    // The software rasteriser spreads a frame over every core, so on a busy machine the wall
    // time says more about the neighbours than about us; the CPU time of all our threads per
    // frame ("processCpuMs") is the steadier figure of the work a frame costs.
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
    state.SetLabel(eng::Quality::names()[size_t(state.range(0))]);
}

void BM_TestTrackWindowed(benchmark::State& state) {
    run(state, false);
}
void BM_TestTrackHeadless(benchmark::State& state) {
    run(state, true);
}

}  // namespace

BENCHMARK(BM_TestTrackWindowed)
    ->Arg(3)
    ->Arg(0)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TestTrackHeadless)->Arg(3)->Unit(benchmark::kMicrosecond);
