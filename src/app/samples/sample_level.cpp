/*
 * Carries two command line options into the sample scenes. The facility's lambda stores the level
 * number behind SampleLevel::requested and registers AutopilotSystem; SampleLevel::onCreate reads
 * the number when a scene's component is created, so it must be stored by then.
 */
#include "app/samples/sample_level.h"

#include <fmt/format.h>

#include "content/track_builder.h"
#include "platform/app/facility.h"
#include "platform/core/engine.h"
#include "platform/core/engine_system.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_loader.h"
#include "vehicle/autopilot.h"

FD_OPTION("--level", "N", "the level template a sample scene creates (LevelSample: Levels/Level (N))")
FD_OPTION("--autopilot", "", "let the autopilot drive every scene that has a track")

namespace app {

REFLECT_FIELDS(SampleLevel, level)

int& SampleLevel::requested() {
    // -1 stands for no request, which leaves 0 usable as a level number.
    static int n = -1;
    return n;
}

void SampleLevel::onCreate() {
    if (!transform().children().empty()) return;  // a copy brings its level along
    // The option wins over the field: `--level 7` on a component with level 2 creates
    // "Levels/Level (7)".
    const int n = requested() >= 0 ? requested() : level;
    eng::instantiateTemplate(engine(), fmt::format("Levels/Level ({})", n), &transform());
}

namespace {

// Puts an autopilot into each scene with a track once it is loaded.
class AutopilotSystem final : public eng::EngineSystem {
  public:
    void beginFrame(eng::Engine& e) override {
        // This runs at every frame's start, so the search for an existing Autopilot is what keeps
        // it from adding another each time.
        if (!e.findFirst<content::TrackBuilder>() || e.findFirst<game::Autopilot>()) return;
        e.createObject("Autopilot").addComponent<game::Autopilot>();
    }
};

}  // namespace

FD_FACILITY("levels", 300, [](eng::Engine& e, const eng::Options& opt) {
    if (opt.has("--level")) {
        std::string bad;
        // Without a result, the text in bad goes to refuse and the lambda returns false before
        // anything is stored.
        const auto n = opt.wholeNumber("--level", -1, 0, 10000, bad);
        if (!n) {
            opt.refuse(bad);
            return false;
        }
        SampleLevel::requested() = int(*n);
    }
    if (opt.has("--autopilot")) e.addSystem(std::make_unique<AutopilotSystem>());
    return true;
})

}  // namespace app
