/*
 * Holds one process-wide list of facilities in rising order and starts them in that sequence,
 * stopping at the first failure.
 */
#include "platform/app/facility.h"

#include <algorithm>

#include "platform/core/log.h"

namespace eng {
namespace {
std::vector<Facility>& list() {
    static std::vector<Facility> l;
    return l;
}
}  // namespace

bool FacilityRegistry::add(Facility f) {
    list().push_back(std::move(f));
    // Stable, so facilities of equal order start in the sequence they were added; installAll
    // relies on this sorted list.
    std::stable_sort(list().begin(), list().end(),
                     [](auto& a, auto& b) { return a.order < b.order; });
    return true;
}

const std::vector<Facility>& FacilityRegistry::all() {
    return list();
}

bool FacilityRegistry::installAll(Engine& engine, const Options& options) {
    for (auto& f : list()) {
        if (!f.install(engine, options)) {
            log::error("facility {} failed to start", f.name);
            return false;
        }
    }
    return true;
}

}  // namespace eng
