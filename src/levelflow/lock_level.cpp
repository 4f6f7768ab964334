/*
 * Fills in missing lock flags at start and leaves stored ones unchanged.
 */
#include "levelflow/lock_level.h"

#include "persistence/keys.h"
#include "platform/data/reflect.h"
#include "platform/storage/preference_store.h"

namespace game {

REFLECT_FIELDS(LockLevel)
REFLECT_METHODS(LockLevel, LockLevels)

void LockLevel::LockLevels() {
    // With worlds 1 and levels 3 this visits (1,2) and (1,3); level 1 gets no flag.
    for (int w = 1; w <= worlds; ++w)
        for (int l = 2; l <= levels; ++l) {
            worldIndex = w;
            levelIndex = l;
            const std::string key = keys::lockFlagKey(worldIndex, levelIndex);
            if (!eng::Prefs::hasKey(key)) eng::Prefs::setInt(key, 0);
        }
}

}  // namespace game
