// Frame cost of the TestTrack scene. The windowed case needs a display; run it as
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render
// to measure Mesa's software renderer. Counters: draw calls, triangles, static batches and
// the renderer's own CPU time per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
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
    eng::SceneManager::of(*engine)->loadScene("TestTrack");
    return engine;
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
    for (auto _ : state) {
        engine->step(1.0 / 60);
        cpu += r->stats().cpuMilliseconds;
    }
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
