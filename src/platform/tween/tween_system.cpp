/*
 * Runs the tweens: start() turns a Spec into an item with its own id, animate() advances the items
 * once a frame, and a TweenHandle looks its item up by id at each call. A step waits out the
 * delay, takes the start value, turns elapsed time into a cycle and an eased fraction, and writes
 * the blend to the object. Completion and cancelling both just set the item's cancelled flag;
 * animate() erases flagged items after its walk. Items started during the walk go to starting_ and
 * join the main list at its end.
 */
#include "platform/tween/tween_system.h"

#include <cmath>

#include "platform/app/facility.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace eng {

TweenSystem* TweenSystem::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

// Flagged items are skipped, so a handle goes dead as soon as its tween ends, even before the item
// is erased. Ids begin at 1, so an empty handle's 0 matches nothing.
TweenSystem::Item* TweenSystem::find(uint64_t id) {
    for (auto* list : {&tweens_, &starting_})
        for (auto& t : *list)
            if (t->id == id && !t->cancelled) return t.get();
    return nullptr;
}

TweenHandle TweenSystem::start(GameObject& object, Spec spec) {
    auto item = std::make_unique<Item>();
    item->id = nextId_++;
    item->object = &object;
    // A duration of 0 jumps to the target on the first step after the delay.
    if (!std::isfinite(spec.duration) || spec.duration < 0) spec.duration = 0;
    item->spec = std::move(spec);
    const uint64_t id = item->id;
    // A tween started by another's completion waits for the next frame, so the list being
    // walked does not change under it.
    (animating_ ? starting_ : tweens_).push_back(std::move(item));
    return TweenHandle(id);
}

// Only flags the items: this may be called from a tween's setter or completion while animate() is
// walking the list.
void TweenSystem::cancelAll(const GameObject& object) {
    for (auto* list : {&tweens_, &starting_})
        for (auto& t : *list)
            if (t->object.get() == &object) t->cancelled = true;
}

// With RepeatMode::Once a repeat of −1 still counts as ending, since that mode plays one cycle
// whatever the count.
size_t TweenSystem::endingCount() const {
    size_t n = 0;
    for (auto* list : {&tweens_, &starting_})
        for (auto& t : *list)
            if (!t->cancelled && t->object && (t->mode == RepeatMode::Once || t->repeat >= 0)) ++n;
    return n;
}

int TweenSystem::count(const GameObject& object) const {
    int n = 0;
    for (auto* list : {&tweens_, &starting_})
        for (auto& t : *list)
            if (!t->cancelled && t->object.get() == &object) ++n;
    return n;
}

Vec3 TweenSystem::read(const Item& t, GameObject& g) const {
    switch (t.spec.property) {
        case Property::Scale:
            return g.transform().localScale();
        case Property::Position:
            if (auto* rt = g.getComponent<RectTransform>())
                return Vec3(rt->anchoredPosition, g.transform().localPosition().z);
            return g.transform().localPosition();
        case Property::Alpha:
            if (auto* cg = g.getComponent<CanvasGroup>()) return Vec3(cg->alpha, 0, 0);
            if (auto* gr = g.getComponent<Graphic>()) return Vec3(gr->color.a, 0, 0);
            // With nothing to fade, the start counts as opaque and apply() writes nothing.
            return Vec3(1, 0, 0);
        case Property::Value:
            return Vec3(0);
    }
    return Vec3(0);
}

// Looks for components in the same order as read(), so a tween writes to the kind of place its
// start value came from.
void TweenSystem::apply(const Item& t, GameObject& g, Vec3 v) const {
    switch (t.spec.property) {
        case Property::Scale:
            g.transform().setLocalScale(v);
            break;
        case Property::Position:
            if (auto* rt = g.getComponent<RectTransform>())
                rt->anchoredPosition = Vec2(v);
            else
                g.transform().setLocalPosition(v);
            break;
        case Property::Alpha:
            if (auto* cg = g.getComponent<CanvasGroup>())
                cg->alpha = v.x;
            else if (auto* gr = g.getComponent<Graphic>())
                gr->color.a = v.x;
            break;
        case Property::Value:
            // Calling an empty std::function would throw, hence the test.
            if (t.spec.setter) t.spec.setter(v.x);
            break;
    }
}

bool TweenSystem::advance(Item& t, float dt) {
    GameObject* g = t.object.get();
    if (!g || t.cancelled) return true;  // its object is gone: the tween ends with it
    t.elapsed += dt;
    if (t.elapsed < t.delay) return false;
    if (!t.begun) {
        // The start is taken once, on the first step past the delay, so changes made to the object
        // while waiting are included.
        t.begun = true;
        if (!t.hasFrom) t.from = read(t, *g);
    }
    // Time beyond the delay counts towards the first cycle: a delay of 0.1 and an elapsed 0.15
    // give a run of 0.05.
    const double run = t.elapsed - t.delay;
    const double d = t.spec.duration;
    const bool repeating = t.mode != RepeatMode::Once && (t.repeat < 0 || t.repeat > 1) && d > 0;
    // −1 stands for endless and never meets the end test below.
    const long long cycles = repeating ? (t.repeat < 0 ? -1 : t.repeat) : 1;

    double p;         // fraction of the current cycle
    long long cycle;  // index of the current cycle
    bool done = false;
    if (d <= 0) {
        cycle = cycles - 1;
        p = 1;
        done = true;
    } else {
        // With d = 0.5 and run = 1.2 this is cycle 2 at p = 0.4. If only 2 cycles were asked for,
        // the tween is over and is set to the end of cycle 1.
        cycle = (long long)std::floor(run / d);
        p = run / d - double(cycle);
        if (cycles >= 0 && cycle >= cycles) {
            cycle = cycles - 1;
            p = 1;
            done = true;
        }
    }
    const bool backwards = t.mode == RepeatMode::PingPong && repeating && (cycle % 2 == 1);
    float f = evaluateEase(t.ease, float(p));
    if (backwards) f = 1 - f;
    // The last step writes the exact end value, free of rounding. A PingPong tween with an even
    // count finishes on a backward cycle, so it ends at its start value.
    const Vec3 v = done ? (backwards ? t.from : t.spec.to) : t.from + (t.spec.to - t.from) * f;
    apply(t, *g, v);
    if (done) {
        // Flagged before the action runs, so the action already sees this tween as not running.
        t.cancelled = true;
        if (t.onComplete) {
            // The action may start tweens (a pulse after an entrance) or destroy the object.
            auto action = std::move(t.onComplete);
            action();
        }
    }
    return done;
}

void TweenSystem::animate(Engine& e) {
    const float scaled = e.time().frameDeltaTime;
    const float real = e.time().unscaledDeltaTime;
    animating_ = true;
    // The list keeps its size during the walk, since start() adds to starting_ and cancelling only
    // sets flags.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Item& t = *tweens_[i];
        if (!t.cancelled) advance(t, t.unscaled ? real : scaled);
    }
    animating_ = false;
    std::erase_if(tweens_,
                  [](const std::unique_ptr<Item>& t) { return t->cancelled || !t->object; });
    // Appended behind the older tweens, which keeps the order of starting; their first step comes
    // with the next animate().
    for (auto& t : starting_)
        tweens_.push_back(std::move(t));
    starting_.clear();
}

// ---- handle ---------------------------------------------------------------------------

#define FD_TWEEN_SET(stmt)                          \
    if (TweenSystem* s_ = TweenSystem::current())   \
        if (TweenSystem::Item* t = s_->find(id_)) { \
            stmt;                                   \
        }                                           \
    return *this;

// Each setter finds the item anew and does nothing once the tween is over. A delay that is
// negative or not finite becomes 0.
TweenHandle& TweenHandle::setDelay(float s){FD_TWEEN_SET(
    t->delay = std::isfinite(s) && s > 0 ? s : 0)} TweenHandle& TweenHandle::setEase(Ease e){
    FD_TWEEN_SET(t->ease = e)} TweenHandle& TweenHandle::setRepeat(int n){
    // A count of 0 plays one cycle, and any negative count means endless.
    FD_TWEEN_SET(
        t->repeat = n < 0
                        ? -1
                        : (n == 0 ? 1 : n))} TweenHandle& TweenHandle::setRepeatMode(RepeatMode m){
    FD_TWEEN_SET(t->mode = m)} TweenHandle& TweenHandle::setOnComplete(std::function<void()> a){
    FD_TWEEN_SET(t->onComplete = std::move(a))} TweenHandle& TweenHandle::setUnscaledTime(bool u){
    FD_TWEEN_SET(t->unscaled = u)} TweenHandle& TweenHandle::setFrom(Vec3 f) {
    // Also works on a tween under way: each step blends from this value, so the next one uses it.
    FD_TWEEN_SET(t->from = f; t->hasFrom = true)
}
#undef FD_TWEEN_SET

// An item whose object is gone may stay listed until the next sweep, so the object is checked too.
bool TweenHandle::running() const {
    TweenSystem* s = TweenSystem::current();
    if (!s || id_ == 0) return false;
    TweenSystem::Item* t = s->find(id_);
    return t && t->object;
}

void TweenHandle::cancel() {
    if (TweenSystem* s = TweenSystem::current())
        if (TweenSystem::Item* t = s->find(id_)) t->cancelled = true;
}

}  // namespace eng

FD_FACILITY("tween", 210, [](eng::Engine& e, const eng::Options&) {
    e.addSystem(std::make_unique<eng::TweenSystem>());
    return true;
})
