// libFuzzer target: arbitrary bytes as a user's input.json and as a recorded input event.
// Parsing reports an error or gives bindings; applying any accepted event never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::log::LogCapture quiet(true);
    quiet.clear();
    auto parsed =
        eng::Resources::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!parsed) return 0;
    auto bindings = eng::InputBindings::parse(parsed.value(), "fuzz");
    eng::Engine engine;
    auto& input = engine.addSystem(std::make_unique<eng::Input>(
        true, bindings.ok() ? bindings.value() : std::vector<eng::AxisBinding>{}));
    std::string error;
    if (auto e = eng::InputEvent::fromJson(parsed.value(), error)) input.push(*e);
    if (parsed.value().is_array())
        for (const auto& item : parsed.value())
            if (auto e = eng::InputEvent::fromJson(item, error)) input.push(*e);
    for (int i = 0; i < 3; ++i)
        engine.step(0.02);
    if (bindings.ok())
        for (const auto& b : bindings.value())
            (void)input.axis(b.name);
    return 0;
}
