/*
 * Runs a small state machine over clips. Enabling registers the animator with the renderer and,
 * the first time, plays the starting state; after that advance() moves the clock, follows `next`
 * links and poses the object. The current state is held by name and looked up when needed, so no
 * pointer into `states` is kept between calls. When two states share a name, the first is used.
 */
#include "platform/render/animator.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(Animator, states, defaultState, speed, unscaledTime)
REFLECT_METHODS(Animator, play)

const AnimatorState* Animator::find(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animator::hasState(const std::string& stateName) const {
    return find(stateName) != nullptr;
}

bool Animator::play(const std::string& stateName) {
    const AnimatorState* s = find(stateName);
    if (!s) {
        log::warn("Animator on \"{}\": no state \"{}\"", gameObject().path(), stateName);
        return false;
    }
    current_ = s->name;
    stateTime_ = 0;
    if (s->clip) {
        for (auto& track : s->clip->tracks)
            if (!track.path.empty() && !transform().find(track.path))
                log::warn("Animator on \"{}\": state \"{}\" animates \"{}\", which is not below it",
                          gameObject().path(), s->name, track.path);
        s->clip->apply(gameObject(), 0);
    }
    return true;
}

// Not clamped: without a following state the clock runs on past the end, so 3 s into a 2 s clip
// gives 1.5.
float Animator::normalizedTime() const {
    const AnimatorState* s = find(current_);
    if (!s || !s->clip) return 0;
    return stateTime_ / s->clip->length;
}

void Animator::advance(float gameDt, float realDt) {
    const AnimatorState* s = find(current_);
    if (!s || !s->clip) return;
    stateTime_ += (unscaledTime ? realDt : gameDt) * speed * s->speed;
    const AnimationClip& clip = *s->clip;
    if (clip.loop) {
        stateTime_ = std::fmod(stateTime_, clip.length);
        // fmod keeps the sign of its dividend, which matters at negative speed: -0.25 s in a 1 s
        // clip becomes 0.75.
        if (stateTime_ < 0) stateTime_ += clip.length;
    } else if (stateTime_ >= clip.length && !s->next.empty() && find(s->next)) {
        // The overshoot carries into the next state, so chained states keep time.
        const float over = stateTime_ - clip.length;
        // Poses the exact end first, since the next clip may not animate the same properties and
        // they would otherwise stop short of their last keys.
        clip.apply(gameObject(), clip.length);
        play(s->next);
        // Has to follow play(), which resets the clock to 0. At most one link is followed per
        // call, however large the overshoot.
        stateTime_ = over;
    }
    if (const AnimatorState* now = find(current_); now && now->clip)
        now->clip->apply(gameObject(), stateTime_);
}

void Animator::onEnable() {
    if (auto* r = Renderer::of(engine())) r->add(this);
    // Enabling again later resumes the current state at its old time.
    if (!entered_) {
        entered_ = true;
        const std::string first =
            !defaultState.empty() ? defaultState : (states.empty() ? "" : states.front().name);
        if (!first.empty()) play(first);
    }
}

void Animator::onDisable() {
    if (auto* r = Renderer::of(engine())) r->remove(this);
}

}  // namespace eng
