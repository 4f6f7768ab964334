#pragma once
// CarInteractions: on the car, wins and loses the level in scenes of one level each.
// Touching a collider named "Goal" (with the car's trigger collider) shows the finished
// screen and releases this scene's build index into the preference "Level". A fall loses
// the level: the car named "Player" at or below −9 m shows the failed screen once and
// stops pausing; this object at or below −25 m shows it on every frame from then on, even
// after the goal. A goal after a fall does nothing. The end screens are taken from the
// scene's PauseAndResume and hidden 0.25 s (real time) after the scene starts.
// Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class PauseAndResume;

class CarInteractions final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> FailedScreen;
    eng::Ref<eng::GameObject> FinishedScreen;
    int releasedLevelStatic = 1;  ///< highest released build index in the preference store
    int releasedLevel = 0;        ///< the build index of this scene
    eng::Ref<PauseAndResume> PauseandResume;
    bool Finished = false;
    bool Failed = false;
    std::string Test;  ///< the build index as text; not read

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;

  private:
    eng::Sequence DisableObjects();
    eng::Sequence DisableCursor();
    void hideLevelText();
    eng::Ref<eng::GameObject> loadingImage;
    float StaticPlayerPosition = 0;
};

}  // namespace game
