/*
 * Loads the unlocked level number in onCreate, so that onStart can set each button's lock state
 * from it.
 */
#include "levelflow/levels_lock_system.h"

#include "persistence/preferences.h"

namespace game {

REFLECT_FIELDS(LevelsLockSystem, UnlockedLevelNumber, LevelsButtons)

void LevelsLockSystem::onCreate() {
    UnlockedLevelNumber = Preferences::get(keys::pref::UnlockedLevelNumber, UnlockedLevelNumber);
}

void LevelsLockSystem::onStart() {
    for (const LevelSelectButton& b : LevelsButtons) {
        // The unlocked number itself is open: with 3 stored, button 3 works and button 4 is
        // locked.
        const bool locked = UnlockedLevelNumber < b.LevelNumber;
        if (b.LockedScreen) b.LockedScreen->setActive(locked);
        if (b.LevelButton) b.LevelButton->setEnabled(!locked);
    }
}

}  // namespace game
