#include "audiofx/random_activate.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace game {

REFLECT_FIELDS(RandomActivate, objectPool)
REFLECT_METHODS(RandomActivate, NewRandomObject)

void RandomActivate::NewRandomObject() {
    const int n = int(objectPool.size());
    if (n == 0) {
        eng::log::warn("{}: RandomActivate has no objects to choose from", gameObject().path());
        return;
    }
    const int drawn = eng::Random::range(0, n);
    // A pool entry whose object is gone is passed over, not a crash.
    if (currentIndex >= 0 && currentIndex < n)
        if (eng::GameObject* shown = objectPool[size_t(currentIndex)].get()) shown->setActive(false);
    currentIndex = drawn;
    if (eng::GameObject* next = objectPool[size_t(currentIndex)].get()) next->setActive(true);
}

}  // namespace game
