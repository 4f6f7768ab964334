/*
 * Collects facility registrations in a sorted list and builds engines from command-line words:
 * makeEngine parses them, derives the config, then runs the installers in turn.
 */
#include "platform/core/facility.h"

#include <algorithm>

#include "platform/core/log.h"

namespace eng {
namespace {
// Function-local so that the list exists on first use: FD_FACILITY calls add during static
// initialisation, whose order across source files is unspecified.
std::vector<Facility>& list() {
    static std::vector<Facility> l;
    return l;
}
}  // namespace

bool FacilityRegistry::add(Facility f) {
    list().push_back(std::move(f));
    // Stable, so equal orders keep their registration order: 10, 0, 10 becomes 0, then both 10s as
    // added.
    std::stable_sort(list().begin(), list().end(),
                     [](auto& a, auto& b) { return a.order < b.order; });
    // Gives the macro's static bool a value to be initialised with.
    return true;
}

const std::vector<Facility>& FacilityRegistry::all() {
    return list();
}

bool FacilityRegistry::installAll(Engine& engine, const Options& options) {
    for (auto& f : list()) {
        if (!f.install(engine, options)) {
            // A refused option has said what is wrong with the command line.
            if (!options.refused()) log::error("facility {} failed to start", f.name);
            // Stops at the first failure; makeEngine then drops the partly equipped engine.
            return false;
        }
    }
    return true;
}

EngineConfig engineConfig(const Options& options) {
    EngineConfig config;
    config.headless = options.has("--headless");
    config.developerMode = options.has("--dev");
    config.touchMode = options.has("--touch");
    return config;
}

std::unique_ptr<Engine> makeEngine(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"flipdrive"};
    // These pointers borrow from `args`, which outlives the parse.
    for (auto& a : args)
        argv.push_back(a.c_str());
    std::string error;
    auto options = Options::parse(int(argv.size()), argv.data(), error);
    if (!options) {
        log::error("{}", error);
        return nullptr;
    }
    auto engine = std::make_unique<Engine>(engineConfig(*options));
    if (!FacilityRegistry::installAll(*engine, *options)) return nullptr;
    return engine;
}

}  // namespace eng
