// libFuzzer target: arbitrary bytes as a probe path ("Obj/Path/Type.field", "@Type.field",
// "pref:Key", "save:Key", ...). Reading it gives a value or an error text, never a crash,
// and a value always prints as JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/app/script_runner.h"
#include "platform/core/log.h"
#include "platform/data/scene_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::log::LogCapture quiet(true);
    static std::unique_ptr<eng::Engine> engine = [] {
        const auto dir = std::filesystem::temp_directory_path() / "flipdrive-fuzz-probe-path";
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        eng::Paths::setDataDir(dir);
        auto e = eng::makeEngine({"--headless"});
        auto* scenes = eng::SceneManager::of(*e);
        scenes->addScene("Field", eng::Json::parse(R"({"objects": [{"name": "Player",
            "children": [{"name": "Wheel", "components": [{"type": "Rigidbody"}]}]}]})"));
        scenes->loadScene("Field");
        e->step(1.0 / 60);
        return e;
    }();
    quiet.clear();
    const std::string path(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = eng::ScriptRunner::probe(*engine, path, error);
    if (value) (void)value->dump(-1, ' ', false, eng::Json::error_handler_t::replace);
    else if (error.empty()) abort();
    return 0;
}
