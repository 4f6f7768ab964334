// libFuzzer target: arbitrary bytes as a script file. A script that parses is played for a
// few frames against a small scene; bad steps are error lines, never a crash, and the step
// lines the errors name lie inside the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/app/facility.h"
#include "platform/app/script.h"
#include "platform/app/script_runner.h"
#include "platform/core/log.h"
#include "platform/data/scene_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::log::LogCapture quiet(true);
    quiet.clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = eng::parseScript(text, "fuzz.json");
    if (!script) return 0;
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    for (const auto& step : script.value().steps)
        if (step.line < 0 || step.line > lines) abort();
    auto engine = eng::makeEngine({"--headless"});
    if (!engine) abort();
    auto* scenes = eng::SceneManager::of(*engine);
    scenes->addScene("Field", eng::Json::parse(R"({"objects": [{"name": "Player",
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})"));
    scenes->loadScene("Field");
    // Probes go nowhere: /dev/null takes them as a file would.
    auto& runner = engine->addSystem(
        std::make_unique<eng::ScriptRunner>(std::move(script.value()), "/dev/null"));
    if (!runner.ok()) abort();
    for (int i = 0; i < 8 && !engine->quitRequested(); ++i)
        engine->step(1.0 / 60);
    return 0;
}
