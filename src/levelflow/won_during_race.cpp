/*
 * Copies the current level once a frame; without a LevellingSystem, Level keeps its last value.
 */
#include "levelflow/won_during_race.h"

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "progression/levelling_system.h"

namespace game {

REFLECT_FIELDS(WonDuringRace, Coins, Diamonds, XP, Level)

void WonDuringRace::onLateFrame() {
    if (auto* l = engine().findFirst<LevellingSystem>()) Level = l->CurrentLevel;
}

}  // namespace game
