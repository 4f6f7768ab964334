// The levels, headless: creating a level template (instantiated and its course built), and
// the autopilot driving a level from its start to its finish (game seconds per real second
// as a counter; 25 frames a second, two physics steps each, as the tests drive).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>

#include "content/track_builder.h"
#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/engine.h"
#include "platform/data/json.h"
#include "platform/data/scene_loader.h"
#include "vehicle/autopilot.h"

namespace {

std::unique_ptr<eng::Engine> headless() {
    eng::Paths::setDataDir(std::filesystem::temp_directory_path() / "flipdrive-bench-levels");
    return eng::makeEngine({"--headless"});
}

void BM_CreateLevel(benchmark::State& state) {
    auto engine = headless();
    const std::string path = fmt::format("Levels/Level ({})", state.range(0));
    for (auto _ : state) {
        eng::GameObject* level = eng::instantiateTemplate(*engine, path);
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        engine->destroy(level);
        engine->step(0.02);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateLevel)->DenseRange(0, 47, 1)->Unit(benchmark::kMillisecond);

void BM_DriveLevel(benchmark::State& state) {
    double game = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = headless();
        const std::string scene = fmt::format(
            R"json({{"objects": [{{"template": "Levels/Level ({})", "name": "Level"}},
              {{"template": "Cars/Hatchback", "name": "Player", "tag": "Player"}},
              {{"name": "Driver", "components": [{{"type": "Autopilot"}}]}}]}})json",
            state.range(0));
        eng::SceneLoader::loadScene(*engine, eng::Json::parse(scene), "bench");
        auto* driver = engine->findFirst<game::Autopilot>();
        state.ResumeTiming();
        double t = 0;
        while (t < 200 && !driver->pastFinish()) {
            engine->step(1.0 / 25);
            t += 1.0 / 25;
        }
        game += t;
    }
    state.counters["game_s_per_s"] =
        benchmark::Counter(game, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriveLevel)->Arg(0)->Arg(20)->Arg(40)->Arg(47)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
