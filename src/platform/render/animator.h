#pragma once
// Plays named states on its object, each a clip (animation_clip.h). play(name) starts the
// state from its beginning (also when it is already the current state); a non-looping
// state that has a `next` goes on to it at its end, otherwise it holds its last pose.
// Advanced in the animate phase by game time, or by real time with `unscaledTime` (pop-ups
// that show while the game is paused). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/render/animation_clip.h"

namespace eng {

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    std::string next;  ///< state entered when a non-looping clip ends; "" = stay
};
REFLECT_RECORD(AnimatorState, name, clip, speed, next)

class Animator : public Component {
  public:
    std::vector<AnimatorState> states;
    /// Entered when the animator is first enabled; "" = the first state.
    std::string defaultState;
    float speed = 1;
    bool unscaledTime = false;

    /// Starts the named state from its beginning; an unknown name logs a warning and
    /// changes nothing. Returns whether the state exists.
    bool play(const std::string& stateName);
    /// The current state's name ("" before any).
    const std::string& currentState() const { return current_; }
    bool isInState(const std::string& stateName) const { return current_ == stateName; }
    bool hasState(const std::string& stateName) const;
    /// Seconds into the current state, and the fraction of its clip (past 1 when held).
    float stateTime() const { return stateTime_; }
    float normalizedTime() const;

    /// Advances and poses (the renderer calls it once a frame).
    void advance(float gameDt, float realDt);

    void onEnable() override;
    void onDisable() override;

  private:
    const AnimatorState* find(const std::string& name) const;
    std::string current_;
    float stateTime_ = 0;
    bool entered_ = false;
};

}  // namespace eng
