// Engine overhead: per-component callbacks in a frame, and instantiating a large template.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_loader.h"

namespace {

// The callback does a single increment, so the measured frame time is nearly all the engine's own
// dispatch cost.
class Counter : public eng::Component {
  public:
    int frames = 0;
    float value = 0;
    void onFrame() override { ++frames; }
};
// The template below refers to the type "Counter" and its key "value" by these names, so a rename
// here must be made there too.
REFLECT_FIELDS(Counter, frames, value)

// One frame of 10,000 components with an onFrame each; reported per callback.
void BM_FrameOf10000Components(benchmark::State& state) {
    eng::Engine engine;
    for (int i = 0; i < 10000; ++i)
        engine.createObject("C").addComponent<Counter>();
    // An untimed first frame keeps one-off work out of the measurement.
    engine.step(1.0 / 60.0);
    for (auto _ : state)
        engine.step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 10000);
    // Inverting the rate gives seconds per callback: 50 µs of CPU time per frame over 10,000
    // callbacks yields 5e-9, which is 5 ns.
    state.counters["ns_per_callback"] =
        benchmark::Counter(double(state.iterations()) * 10000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf10000Components)->Unit(benchmark::kMicrosecond);

eng::Json bigTemplate(int objects) {
    eng::Json root = {{"name", "Root"},
                      {"components", eng::Json::array({{{"type", "Counter"}, {"value", 1.0}}})}};
    eng::Json children = eng::Json::array();
    // Starts at 1 because the root counts as an object: 1000 gives the root plus Child1 to
    // Child999.
    for (int i = 1; i < objects; ++i)
        children.push_back(
            {{"name", "Child" + std::to_string(i)},
             {"position", {i, 0, 0}},
             {"components", eng::Json::array({{{"type", "Counter"}, {"value", i}}})}});
    root["children"] = children;
    return root;
}

void BM_Instantiate1000ObjectTemplate(benchmark::State& state) {
    eng::Engine engine;
    const eng::Json tpl = bigTemplate(1000);
    for (auto _ : state) {
        auto r = eng::SceneLoader::instantiate(engine, tpl, "bench");
        // Removal is untimed, and stops copies piling up across iterations.
        state.PauseTiming();
        engine.destroy(r.roots[0]);
        engine.step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate1000ObjectTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
