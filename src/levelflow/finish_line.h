#pragma once
// FinishLine: the trigger volume at a level's end. Whatever collider enters it (the other
// collider is not examined, so a car with several colliders counts several times) counts
// a finished level ("StatsLevelsFinished"), releases `releasedLevel` into the save file
// "Level" when it is not below the stored one, and shows the finished screen through the
// scene's ScreensManager. Main thread only.
#include "platform/core/component.h"

namespace game {

class FinishLine final : public eng::Component {
  public:
    int releasedLevelStatic = 1;  ///< the stored "Level", read before the first frame
    int releasedLevel = 1;        ///< the level index this finish releases (the next level)

    void onStart() override;
    void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
