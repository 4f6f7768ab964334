#pragma once
// LevelLoader: creates the level of a host scene. Before the first frame it picks the
// level index: the choice of a menu ("LoadedLevel" while "LoadedLevelMainMenu" is set,
// which it then clears), otherwise the released level "Level" (the scene value
// `LevelNumber` is the default of both). It hands the index to `gameManager` and creates
// the template "Levels/Level (n)", with n the index (preference "LevelState" 1) or the
// index − 1 (LevelState 0).
//
// A level template is one root object placed at the origin. It holds the road, an object
// named "Start" where the car is put (its position and rotation), and a FinishLine
// trigger volume whose `releasedLevel` is the next level's index. Roads stay at or above
// y = 0: a car at or below −9 m has fallen off the course.
//
// A missing or malformed template is one error line; the host scene then runs without
// level content. Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class GameManager;

class LevelLoader final : public eng::Component {
  public:
    int LevelNumber = 0;    ///< default index when nothing is stored
    std::string LevelName;  ///< shown by the level label ("Level " + LevelName); once a
                            ///< level is created, its number as the level buttons show it
    eng::Ref<GameManager> gameManager;

    void onStart() override;
    /// Picks the index and creates the level; `Next` 1 creates that index, 0 the one below.
    void LoadLevel(int Next);
    /// Does nothing (kept for controls bound to it).
    void UpdateLevelName(int State);

    /// The level created by the last LoadLevel, or null.
    eng::GameObject* levelObject() const { return level_.get(); }

  private:
    void placeCarAtStart(eng::GameObject& level);
    eng::Ref<eng::GameObject> level_;
};

/// The resource path of a level template: "Levels/Level (3)".
std::string levelTemplatePath(int index);

}  // namespace game
