#pragma once
// Facilities (physics, input, audio, rendering, UI, stores, ...) install themselves into a
// new Engine from a registration next to their code, in ascending order. The app and the
// test fixture both build engines through installFacilities, so tests run the same set-up
// as the game.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/options.h"

namespace eng {

struct Facility {
    std::string name;
    int order = 0;
    /// Returns false (after logging why) when the facility cannot start.
    std::function<bool(Engine&, const Options&)> install;
};

class FacilityRegistry {
  public:
    static bool add(Facility f);
    /// Installs every facility in order; false when one failed.
    static bool installAll(Engine& engine, const Options& options);
    static const std::vector<Facility>& all();
};

/// The engine configuration the command line asks for (--headless, --dev, --touch).
EngineConfig engineConfig(const Options& options);

/// An engine as the game builds it, from command-line words (without the program name),
/// with every facility installed; null (after an error line) when the words or a facility
/// fail. Tests and benchmarks build their engines this way.
std::unique_ptr<Engine> makeEngine(const std::vector<std::string>& args);

}  // namespace eng

#define FD_FACILITY(name, order, fn)                                           \
    [[maybe_unused]] static const bool FD_OPTION_CAT(fd_facility_, __LINE__) = \
        ::eng::FacilityRegistry::add({name, order, fn});
