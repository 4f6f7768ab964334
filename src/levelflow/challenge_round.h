#pragma once
// ChallengeRound: the goal of the challenge mode scene, which plays every round in one
// scene. It sits on the finish volume (a trigger): before the first frame it moves the
// volume to BaseDistance + DistancePerRound × (round − 1) metres down the road, the round
// being the preference "LevelNumber" (from 1), and writes "Round N" on `RoundText`. The
// car ("Player") entering it finishes the round through `canvas` (MainCanvasManager);
// the car falling to `FallHeight` or its CarSystem failing is a game over. "Escape"
// pauses and resumes while the round runs. Main thread only.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace eng {
class Text;
}

namespace game {

class MainCanvasManager;

class ChallengeRound final : public eng::Component {
  public:
    eng::Ref<MainCanvasManager> canvas;  ///< the first in the scene when not set
    eng::Ref<eng::Text> RoundText;
    float BaseDistance = 120;     ///< metres to the goal in round 1
    float DistancePerRound = 60;  ///< metres added per round
    float MaxDistance = 560;      ///< the road's end
    float FallHeight = -9;        ///< metres; at or below it the car is off the road
    int Round = 1;                ///< the round being played, set before the first frame

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    /// The pause screen's resume control: the next "Escape" pauses again.
    void Resume();
    /// The driving screen's pause control: pauses as "Escape" does while the round runs,
    /// so the next "Escape" resumes.
    void Pause();

    bool over() const { return over_; }

  private:
    eng::GameObject* car() const;
    bool over_ = false;
    bool paused_ = false;
};

}  // namespace game
