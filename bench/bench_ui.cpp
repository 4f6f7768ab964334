// User interface per frame: the layout and pointer routing of a 300-element screen, and
// the layout and draw-list building of 2,000 glyphs of text.
#include <benchmark/benchmark.h>

#include "platform/app/facility.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

std::unique_ptr<eng::Engine> headlessEngine() {
    return eng::makeEngine({"--headless"});
}

eng::Json rt(eng::Vec2 pos, eng::Vec2 size) {
    return {{"type", "RectTransform"},
            {"anchoredPosition", {pos.x, pos.y}},
            {"sizeDelta", {size.x, size.y}}};
}

// 30 rows of a button (image + caption), a slider-like bar, 6 grid cells and a label:
// 10 elements a row, 300 in all.
eng::Json screenOf300() {
    eng::Json rows = eng::Json::array();
    for (int r = 0; r < 30; ++r) {
        eng::Json kids = eng::Json::array();
        kids.push_back(
            {{"name", "Button"},
             {"components", {rt({-700, 0}, {200, 30}), {{"type", "Image"}}, {{"type", "Button"}}}},
             {"children",
              {{{"name", "Caption"},
                {"components",
                 {rt({0, 0}, {180, 30}),
                  {{"type", "Text"}, {"text", "Row"}, {"raycastTarget", false}}}}}}}});
        kids.push_back(
            {{"name", "Bar"}, {"components", {rt({-400, 0}, {300, 20}), {{"type", "Image"}}}}});
        eng::Json grid = eng::Json::array();
        for (int c = 0; c < 6; ++c)
            grid.push_back(
                {{"name", "Cell"}, {"components", {rt({0, 0}, {10, 10}), {{"type", "Image"}}}}});
        kids.push_back(
            {{"name", "Cells"},
             {"components",
              {rt({200, 0}, {600, 30}), {{"type", "HorizontalLayoutGroup"}, {"spacing", 4}}}},
             {"children", grid}});
        rows.push_back({{"name", "Row"},
                        {"components", {rt({0, 500 - 34.0f * float(r)}, {1800, 32})}},
                        {"children", kids}});
    }
    return {{"objects",
             {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", rows}}}}};
}

void BM_Layout300ElementsAndRouteAPointer(benchmark::State& state) {
    auto e = headlessEngine();
    auto r = eng::SceneLoader::loadScene(*e, screenOf300(), "bench");
    if (!r.ok()) state.SkipWithError("scene");
    auto& ui = *eng::UiSystem::of(*e);
    ui.layout();
    state.counters["graphics"] = double(ui.drawOrder().size());  // of 330 rectangles
    float x = 100;
    for (auto _ : state) {
        // A dragging finger: one move (hit test, enter / exit) per frame, then the layout.
        ui.events().pointerMove(0, {x, 540});
        ui.events().process();
        ui.layout();
        x = x > 1800 ? 100 : x + 7;
    }
}
BENCHMARK(BM_Layout300ElementsAndRouteAPointer)->Unit(benchmark::kMicrosecond);

void BM_TextOf2000Glyphs(benchmark::State& state) {
    auto e = headlessEngine();
    eng::Json texts = eng::Json::array();
    const std::string line =
        "The quick brown fox jumps over the lazy dog 0123456789 ";  // 55 characters
    for (int i = 0; i < 40; ++i)
        texts.push_back({{"name", "T"},
                         {"components",
                          {rt({0, 500 - 25.0f * float(i)}, {1800, 24}),
                           {{"type", "Text"}, {"text", line}, {"fontSize", 20}}}}});
    auto r = eng::SceneLoader::loadScene(
        *e,
        {{"objects",
          {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", texts}}}}},
        "bench");
    if (!r.ok()) state.SkipWithError("scene");
    auto& ui = *eng::UiSystem::of(*e);
    ui.buildDrawList();
    const bool relayout = state.range(0) != 0;
    int flip = 0;
    for (auto _ : state) {
        // With relayout every text changes each frame (a speedometer screen of numbers);
        // without, the cached layouts are only turned into quads.
        if (relayout)
            for (auto* t : e->findAll<eng::Text>())
                t->text[0] = (flip++ & 1) ? 'T' : 't';
        benchmark::DoNotOptimize(ui.buildDrawList().quadCount());
    }
    state.counters["glyph_quads"] = double(ui.drawList().quadCount());
}
BENCHMARK(BM_TextOf2000Glyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
