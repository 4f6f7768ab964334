// libFuzzer target: arbitrary bytes as a scene file. Whatever the bytes, loading reports
// errors and returns; it never crashes, hangs or leaks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::log::LogCapture quiet(true);
    quiet.clear();
    auto parsed = eng::Resources::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!parsed) return 0;
    eng::Engine engine;
    eng::SceneLoader::loadScene(engine, parsed.value(), "fuzz");
    for (int i = 0; i < 3; ++i) engine.step(0.02);
    return 0;
}
