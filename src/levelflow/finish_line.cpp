/*
 * Turns a trigger entry into a finished level: it adds to the statistics, updates the stored
 * progress and then shows the finished screen.
 */
#include "levelflow/finish_line.h"

#include "levelflow/screens_manager.h"
#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(FinishLine, releasedLevelStatic, releasedLevel)

void FinishLine::onStart() {
    releasedLevelStatic = SaveFiles::load(keys::save::Level, releasedLevelStatic);
}

void FinishLine::onTriggerEnter(eng::Collider&) {
    SaveFiles::save(keys::save::StatsLevelsFinished,
                    SaveFiles::load(keys::save::StatsLevelsFinished, keys::defaults::Stats) + 1);
    // Finishing an early level again keeps later progress: with 5 stored, a finish that releases 3
    // leaves the 5 in place.
    if (releasedLevel >= releasedLevelStatic) {
        releasedLevelStatic = releasedLevel;
        SaveFiles::save(keys::save::Level, releasedLevel);
    }
    if (ScreensManager* screens = engine().findFirst<ScreensManager>()) screens->Finished();
}

}  // namespace game
