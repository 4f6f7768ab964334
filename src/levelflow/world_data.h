#pragma once
// The world and level records of the level-selection screens. A world names its host
// scene (a scene number of the loading manager's list) and the range of stored "Level"
// values for which the main screen's continue button picks it.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace game {

struct WorldData {
    std::string Name;     ///< the world's display name
    int SceneNumber = 1;  ///< scene number of the world's host scene
    eng::Vec2 Levels{0, 0};  ///< stored "Level" values, both ends included, that choose it
};
REFLECT_RECORD(WorldData, Name, SceneNumber, Levels)

/// A level entry of a designer list; nothing reads it.
struct Level {
    std::string LevelName;
    eng::Ref<eng::GameObject> Object;
    int LevelNumber = 0;
};
REFLECT_RECORD(Level, LevelName, Object, LevelNumber)

}  // namespace game
