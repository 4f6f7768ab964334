/*
 * Runs the frame loop and owns the objects, systems and timed sequences it drives. Each step
 * advances the clocks, runs the physics steps that are due, then starts, frame callbacks,
 * sequences and systems, and destroys last. Destruction is split in two: destroy() marks and
 * queues, destroyPending() calls back and frees. Component lists are walked by index, so a freed
 * component leaves a null entry that compactLists() removes at the frame's end. Whatever alters
 * which components may be called reports it through callsMayChange(), because callEach() keeps the
 * callable places between frames.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace eng {
namespace {
Engine* g_current = nullptr;
constexpr uint8_t kFrameBit = 1, kLateBit = 2, kPhysicsBit = 4;
// Waits compare accumulated double times; this absorbs the rounding of summed steps.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

// One started sequence. The list holds these by pointer, so a Task stays at its address while the
// list grows. A finished task may still hold its coroutine frame; a null handle is what marks it
// for removal from the list.
struct Engine::Task {
    uint64_t id = 0;
    coro::coroutine_handle<SequencePromise> handle;
    Ref<GameObject> object;
    Ref<Component> owner;
    WaitKind kind = WaitKind::None;
    double target = 0;
    uint64_t frame = 0;
    std::function<bool()> until;
    uint64_t child = 0;
    bool finished = false;
    bool stopRequested = false;
};

Engine* Engine::current() {
    return g_current;
}

Engine::Engine(EngineConfig config) : config_(config) {
    previousCurrent_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Everything goes, kept objects included; callbacks still see a working engine.
    for (auto& s : systems_)
        s->sceneUnloading(*this);
    // destroy() marks and queues without touching objects_, so this walk stays valid; children are
    // marked along with their root.
    for (auto& o : objects_)
        if (!o->transform().parent()) destroy(o.get());
    // Runs before the systems are cleared, as onDisable and onDestroy may still use them.
    destroyPending();
    for (auto& t : tasks_)
        if (t->handle) t->handle.destroy();
    tasks_.clear();
    objects_.clear();
    systems_.clear();
    ++systemsVersion_;
    if (g_current == this) g_current = previousCurrent_;
}

// ---- frame loop -----------------------------------------------------------------------

void Engine::setTimeScale(float scale) {
    time_.timeScale = std::max(0.0f, scale);
}
void Engine::setFixedDeltaTime(float s) {
    // NaN fails the first test and infinity the second. A step of zero must not get in: the loop
    // in runPhysicsSteps() subtracts it until the accumulated time runs out, which would then
    // never happen.
    if (s > 0 && std::isfinite(s)) time_.fixedDeltaTime = s;
}
void Engine::setMaximumDeltaTime(float s) {
    if (s > 0 && std::isfinite(s)) time_.maximumDeltaTime = s;
}

void Engine::notifyApplicationQuit() {
    Engine* prev = g_current;
    g_current = this;
    // A component may destroy objects from its callback; walk a snapshot of handles.
    std::vector<Ref<Component>> targets;
    for (auto& o : objects_) {
        if (o->destroyRequested_ || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->enabled() && !c->isBeingDestroyed()) targets.emplace_back(c.get());
    }
    for (auto& r : targets)
        if (Component* c = r.get()) c->onApplicationQuit();
    g_current = prev;
}

void Engine::step(double realSeconds) {
    Engine* prev = g_current;
    g_current = this;
    inFrame_ = true;
    // Written as a negated comparison so that NaN, too, counts as no time passed.
    if (!(realSeconds >= 0) || !std::isfinite(realSeconds)) realSeconds = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = float(realSeconds);
    time_.realFrameSeconds = realSeconds;
    time_.unscaledTime += realSeconds;
    // The cap and the scale touch game time alone. With a cap of 0.1 and a scale of 2, a frame of
    // 0.5 s adds 0.2 to time and 0.5 to unscaledTime.
    const double capped = std::min(realSeconds, double(time_.maximumDeltaTime));
    const double game = capped * time_.timeScale;
    time_.frameDeltaTime = float(game);
    time_.time += game;

    // 1. input events
    for (auto& s : systems_)
        s->beginFrame(*this);
    // 2. physics steps
    accumulator_ += game;
    // Starts what is pending before each physics step; the flush after it catches components
    // queued by the last step, or all of them when no step was due.
    runPhysicsSteps();
    for (auto& s : systems_)
        s->afterPhysics(*this);
    // 3. start, frame
    flushStarts();
    callEach<kFrameBit>(frameList_, frameCallable_, [](Component& c) { c.onFrame(); });
    // 4. late frame
    callEach<kLateBit>(lateList_, lateCallable_, [](Component& c) { c.onLateFrame(); });
    // 5. timed sequences
    resumeSequences();
    // 6. effects, layout, drawing
    for (auto& s : systems_)
        s->animate(*this);
    for (auto& s : systems_)
        s->render(*this);
    // 7. destruction, scene replacement
    destroyPending();
    for (auto& s : systems_)
        s->endFrame(*this);
    // Runs again for what the systems asked to destroy in endFrame, so that it does not linger
    // into the next frame.
    destroyPending();
    compactLists();
    inFrame_ = false;
    // A nested step gives the current engine back to the outer one; with none before it, this
    // engine stays current.
    g_current = prev ? prev : this;
}

// Calls every callable entry in list order, as a walk of the whole list would. The entries
// are read again at each call: a call may free a component (a scene unloaded at once, which
// nulls its entry) or change what is callable, after which the walk goes on over the whole
// rest of the list.
template <uint32_t Bit, class Call>
void Engine::callEach(std::vector<Component*>& list, Callable& places, Call call) {
    // The length is fixed here, so components added by a call are not visited until the next walk.
    const size_t n = list.size();
    auto callable = [](const Component* c) {
        return c && (c->callbackMask_ & Bit) && c->started_ && c->isActiveAndEnabled();
    };
    auto one = [&](size_t i) {
        Component* c = list[i];
        if (!callable(c)) return;
        call(*c);
        // A type without the callback has just said so: it leaves the list at the frame's
        // end.
        if (Component* d = list[i]; d && !(d->callbackMask_ & Bit)) listsDirty_ = true;
    };
    // The places found callable are kept from walk to walk and rebuilt when the epoch has moved,
    // so an unchanged scene costs no test of the entries left out.
    if (places.epoch != callEpoch_) {
        places.at.clear();
        for (size_t i = 0; i < n; ++i)
            if (callable(list[i])) places.at.push_back(uint32_t(i));
        places.epoch = callEpoch_;
    }
    const uint64_t epoch = callEpoch_;
    for (size_t k = 0; k < places.at.size(); ++k) {
        const size_t i = places.at[k];
        one(i);
        // The kept places can no longer be trusted to be complete. If the call at place 2 of {2,
        // 5} moves the epoch, places 3, 4, 5 and on are each tested, so a component just enabled
        // at 3 still gets its call in this walk.
        if (callEpoch_ != epoch) {
            for (size_t j = i + 1; j < n; ++j)
                one(j);
            return;
        }
    }
}

// Takes whole steps out of the accumulated game time and leaves the rest for later frames: with a
// step of 0.25 and 0.625 accumulated, two steps run and 0.125 stays. The step length is read once,
// so a change made by a callback applies from the next frame.
void Engine::runPhysicsSteps() {
    if (time_.timeScale <= 0) return;
    const double dt = time_.fixedDeltaTime;
    while (accumulator_ + kTimeEpsilon >= dt) {
        accumulator_ -= dt;
        flushStarts();
        time_.inPhysicsStep = true;
        callEach<kPhysicsBit>(physicsList_, physicsCallable_,
                              [](Component& c) { c.onPhysicsStep(); });
        for (auto& s : systems_)
            s->physicsStep(*this, float(dt));
        time_.fixedTime += dt;
        ++time_.physicsStepCount;
        time_.inPhysicsStep = false;
    }
    // The tolerance lets a step run when the sum is a hair short of it, which leaves a tiny
    // negative rest.
    if (accumulator_ < 0) accumulator_ = 0;
}

void Engine::flushStarts() {
    // New components queued by an onStart are started in the same flush.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        // Cleared even when the component is skipped below: a component disabled while waiting is
        // queued again by activate() once it is enabled, and requestStart() would refuse it if the
        // flag were still set.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so that a component switched off and on inside its own onStart is
        // not queued for a second one.
        c->started_ = true;
        callsMayChange();
        c->onStart();
    }
    pendingStart_.clear();
}

// ---- objects --------------------------------------------------------------------------

GameObject& Engine::createObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    o.sceneId_ = sceneId_;
    // Inside a build the object joins the batch and its components get no callbacks until the
    // outermost endBuild().
    if (buildDepth_ > 0) {
        o.building_ = true;
        buildBatch_.push_back(&o);
    }
    if (parent) {
        o.transform().setParent(parent, false);
        // A child takes its parent's scene, so an object made under a kept parent (scene 0) is
        // kept as well.
        o.sceneId_ = parent->gameObject().sceneId_;
    }
    return o;
}

// Enters the component in all three lists without asking what its type overrides; the first call
// of a default callback clears the bit that keeps it there. On an object being built or inactive,
// onCreate and onEnable wait for a later activate().
void Engine::componentAttached(Component& c) {
    callsMayChange();
    frameList_.push_back(&c);
    lateList_.push_back(&c);
    physicsList_.push_back(&c);
    GameObject& o = c.gameObject();
    if (o.building_ || !o.activeInHierarchy()) return;
    activate(c);
}

void Engine::requestStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

// May be called repeatedly: created_ and enabledCalled_ are set before their callbacks, so neither
// runs twice. If onCreate enables its own component, the nested activate() calls onEnable and the
// outer one finds it done.
void Engine::activate(Component& c) {
    if (c.destroyRequested_) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
    }
    // Tested after onCreate because that callback may have disabled the component, deactivated its
    // object or asked for its destruction.
    if (c.enabled_ && !c.enabledCalled_ && c.gameObject().activeInHierarchy() &&
        !c.destroyRequested_) {
        c.enabledCalled_ = true;
        c.onEnable();
        requestStart(c);
    }
}

// Keeps the pairs matched: onDisable comes only after an onEnable that has not been answered yet.
void Engine::deactivate(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.onDisable();
}

void Engine::beginBuild() {
    ++buildDepth_;
}

// Builds nest, and just the outermost end does the work. It settles the active flags of the whole
// batch, then creates and enables the components object by object.
void Engine::endBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    // Taken out first, so a build begun from one of the callbacks below collects into a fresh
    // batch.
    auto batch = std::move(buildBatch_);
    buildBatch_.clear();
    // Flags first, so that lookups from onCreate see the final active state of the batch.
    for (GameObject* o : batch) {
        Transform* p = o->transform().parent();
        // Reads the parent's flag, which is already settled when the parent was made earlier in
        // the batch: an inactive parent makes its child inactive, and so on down.
        o->activeInHierarchy_ = o->activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
        SceneShape::changed();
        callsMayChange();
        o->building_ = false;
    }
    // Handles, because a callback may free objects that come later in the batch.
    std::vector<Ref<GameObject>> refs(batch.begin(), batch.end());
    for (auto& r : refs) {
        GameObject* o = r.get();
        if (!o || !o->activeInHierarchy() || o->destroyRequested_) continue;
        // Walked by index with the size read each time, as onCreate may add components to its own
        // object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (&c == &o->transform()) continue;
            activate(c);
        }
    }
}

// Marks the object, its descendants and their components at once, so lookups and callbacks skip
// them from now on, but queues just the top one. Nothing is freed before destroyPending().
void Engine::destroy(GameObject* object) {
    if (!object || object->destroyRequested_) return;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyRequested_ = true;
        for (auto& c : o->components_)
            c->destroyRequested_ = true;
        SceneShape::changed();
        callsMayChange();
        for (Transform* ch : o->transform().children())
            stack.push_back(&ch->gameObject());
    }
    pendingDestroy_.push_back(object);
}

void Engine::destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    // An object cannot be without its transform, so destroying that means destroying the object.
    if (component == &component->gameObject().transform()) {
        destroy(&component->gameObject());
        return;
    }
    component->destroyRequested_ = true;
    SceneShape::changed();
    callsMayChange();
    pendingDestroyComponents_.push_back(component);
}

// Moves the whole tree from its root down to scene 0, which unloadScene() passes over. The tree
// goes as one because destroying a root takes its children along.
void Engine::keepAcrossLoads(GameObject& object) {
    Transform* root = object.transform().root();
    std::vector<GameObject*> stack{&root->gameObject()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->sceneId_ = 0;
        for (Transform* ch : o->transform().children())
            stack.push_back(&ch->gameObject());
    }
}

void Engine::destroyPending() {
    // Destruction callbacks may destroy more; loop until nothing is left.
    while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
        // The queue is moved out before any callback runs, so new requests land in an empty one
        // and are handled in the next round.
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(*c);
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        std::vector<GameObject*> roots;
        roots.reserve(objs.size());
        // Resolved after the components have gone: an object freed meanwhile gives null and is
        // dropped.
        for (auto& r : objs)
            if (GameObject* o = r.get()) roots.push_back(o);
        if (!roots.empty()) destroyNow(roots);
    }
}

// The component stays attached through onDisable and onDestroy, so both can reach its object; its
// sequences are stopped next, and its list entries go before the memory does.
void Engine::destroyComponentNow(Component& c) {
    GameObject& o = c.gameObject();
    deactivate(c);
    if (c.created_) c.onDestroy();
    stopSequencesOf(c);
    auto nullOut = [&](std::vector<Component*>& v) {
        // Entries are nulled, not erased, because callEach() or flushStarts() may be in the middle
        // of the list and go by index.
        for (auto& p : v)
            if (p == &c) p = nullptr;
    };
    nullOut(frameList_);
    nullOut(lateList_);
    nullOut(physicsList_);
    nullOut(pendingStart_);
    listsDirty_ = true;
    callsMayChange();
    auto& list = o.components_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) {
            // Held apart while the slot is erased, so the destructor runs when the object's list
            // no longer contains it.
            auto keep = std::move(list[i]);
            list.erase(list.begin() + long(i));
            SceneShape::changed();
            break;  // `keep` frees the component here
        }
}

void Engine::destroyNow(const std::vector<GameObject*>& roots) {
    // Callbacks root by root as before; the bookkeeping (the callback lists, the object
    // list) once for the whole batch, so tearing down many roots stays linear.
    std::vector<GameObject*> order;
    for (GameObject* root : roots) {
        const size_t first = order.size();
        order.push_back(root);  // parents first
        // The vector grows as it is read, which lists the tree level by level with each parent
        // ahead of its children.
        for (size_t i = first; i < order.size(); ++i)
            for (Transform* ch : order[i]->transform().children())
                order.push_back(&ch->gameObject());
        // Every onDisable under this root comes before the first onDestroy, so no component is
        // destroyed while another in the tree is still enabled.
        for (size_t i = first; i < order.size(); ++i)
            for (auto& c : order[i]->components_)
                if (c.get() != &order[i]->transform()) deactivate(*c);
        for (size_t i = first; i < order.size(); ++i) {
            GameObject* o = order[i];
            for (auto& c : o->components_)
                if (c.get() != &o->transform() && c->created_) {
                    // An object queued on its own and again under its parent appears twice in the
                    // order; the cleared flag keeps its onDestroy to one call.
                    c->created_ = false;
                    c->onDestroy();
                }
            stopSequencesOf(*o);
        }
    }
    std::vector<Component*> dead;
    for (GameObject* o : order)
        for (auto& c : o->components_)
            dead.push_back(c.get());
    // Sorted for the binary search, so each list is walked once however many components die.
    std::sort(dead.begin(), dead.end());
    auto nullOut = [&](std::vector<Component*>& v) {
        for (auto& p : v)
            if (p && std::binary_search(dead.begin(), dead.end(), p)) p = nullptr;
    };
    nullOut(frameList_);
    nullOut(lateList_);
    nullOut(physicsList_);
    nullOut(pendingStart_);
    listsDirty_ = true;
    callsMayChange();
    for (GameObject* root : roots)
        root->transform().setParentRaw(nullptr);
    std::vector<GameObject*> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Children are freed before parents so no Transform outlives its parent's list.
    std::vector<std::unique_ptr<GameObject>> doomed;
    // The stable form keeps the survivors in creation order, which decides the object find()
    // returns when names repeat.
    auto it = std::stable_partition(objects_.begin(), objects_.end(), [&](const auto& p) {
        return !std::binary_search(sorted.begin(), sorted.end(), p.get());
    });
    for (auto i = it; i != objects_.end(); ++i)
        doomed.push_back(std::move(*i));
    objects_.erase(it, objects_.end());
    SceneShape::changed();
    std::reverse(doomed.begin(), doomed.end());
    doomed.clear();
}

void Engine::compactLists() {
    if (!listsDirty_) return;
    // Removing entries shifts the later ones, which makes the places kept by callEach() wrong.
    callsMayChange();
    auto compact = [](std::vector<Component*>& v) {
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    };
    // Nulls go first, since the filters below read each component's mask.
    compact(frameList_);
    compact(lateList_);
    compact(physicsList_);
    // Types without the callback drop out too.
    frameList_.erase(std::remove_if(frameList_.begin(), frameList_.end(),
                                    [](Component* c) { return !(c->callbackMask_ & kFrameBit); }),
                     frameList_.end());
    lateList_.erase(std::remove_if(lateList_.begin(), lateList_.end(),
                                   [](Component* c) { return !(c->callbackMask_ & kLateBit); }),
                    lateList_.end());
    physicsList_.erase(
        std::remove_if(physicsList_.begin(), physicsList_.end(),
                       [](Component* c) { return !(c->callbackMask_ & kPhysicsBit); }),
        physicsList_.end());
    listsDirty_ = false;
}

// Systems are told while the scene still exists. The number moves on last, so objects made by
// destruction callbacks still carry the old scene's number.
void Engine::unloadScene() {
    for (auto& s : systems_)
        s->sceneUnloading(*this);
    for (auto& o : objects_)
        if (o->sceneId_ != 0 && !o->transform().parent()) destroy(o.get());
    destroyPending();
    ++sceneId_;
}

// A plain name gives the first active object so called. For a path such as "Car/Wheel/Rim", each
// root named "Car" is asked for "Wheel/Rim" until one leads to an active object, so several roots
// may share a name.
GameObject* Engine::find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (auto& o : objects_)
            if (!o->destroyRequested_ && o->activeInHierarchy() && o->name() == nameOrPath)
                return o.get();
        return nullptr;
    }
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (auto& o : objects_) {
        if (o->transform().parent() || o->destroyRequested_ || o->name() != rootName) continue;
        if (Transform* t = o->transform().find(nameOrPath.substr(slash + 1)))
            if (t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyRequested_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyRequested_ && o->activeInHierarchy() && o->tag() == tag)
            out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->destroyRequested_) out.push_back(o.get());
    return out;
}

void Engine::addSystemImpl(std::unique_ptr<EngineSystem> system) {
    systems_.push_back(std::move(system));
    ++systemsVersion_;
    // Systems of equal order keep the order they were added in.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// ---- timed sequences ------------------------------------------------------------------

SequenceHandle Engine::startSequence(Component& owner, Sequence sequence) {
    // From here the coroutine frame belongs to the engine, which must destroy it on every way out,
    // including the refusal below.
    auto h = sequence.release();
    if (!h) return {};
    if (!owner.gameObject().activeInHierarchy() || owner.isBeingDestroyed()) {
        // Like a routine started on an inactive object: it does not run.
        h.destroy();
        return {};
    }
    auto task = std::make_unique<Task>();
    task->id = nextTaskId_++;
    task->handle = h;
    task->object = &owner.gameObject();
    task->owner = &owner;
    const uint64_t id = task->id;
    tasks_.push_back(std::move(task));
    runTask(tasks_.size() - 1);
    return SequenceHandle(id);
}

void Engine::runTask(size_t index) {
    Task* t = tasks_[index].get();
    const uint64_t id = t->id;
    // Ids on this stack mark coroutine frames that are executing; stopSequence() must not destroy
    // those. It is a stack because a body may start another sequence, which runs at once.
    runningTasks_.push_back(id);
    // Reset so that the previous wait is not taken for a new one if the body suspends without
    // naming any.
    t->handle.promise().waitKind = WaitKind::None;
    t->handle.resume();
    runningTasks_.pop_back();
    // The body may have started sequences (tasks_ grew): find this task again.
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->id == id) {
            afterResume(i);
            return;
        }
}

// Turns the wait the body asked for into something resumeSequences() can test. Delays become
// absolute times: a wait of 2 s at time 10 gives the target 12. A finished task is only marked,
// and its frame is destroyed later.
void Engine::afterResume(size_t index) {
    Task* t = tasks_[index].get();
    if (t->stopRequested || t->handle.done()) {
        t->finished = true;
        return;
    }
    SequencePromise& p = t->handle.promise();
    t->kind = p.waitKind;
    switch (p.waitKind) {
        case WaitKind::GameTime:
            t->target = time_.time + p.waitSeconds;
            break;
        case WaitKind::RealTime:
            t->target = time_.unscaledTime + p.waitSeconds;
            break;
        case WaitKind::NextFrame:
            // A sequence that waits during frame 7 stores 7 and needs a greater count, so the pass
            // of frame 7 leaves it alone and frame 8 resumes it.
            t->frame = time_.frameCount;
            break;
        case WaitKind::Until:
            t->until = std::move(p.until);
            break;
        case WaitKind::Child: {
            auto child = std::exchange(p.child, {});
            Component* owner = t->owner.get();
            // With the owner gone nothing can own the child, so it is destroyed without being
            // started and the parent goes on a frame later.
            if (!owner) {
                child.destroy();
                t->kind = WaitKind::NextFrame;
                t->frame = time_.frameCount;
                break;
            }
            SequenceHandle h = startSequence(*owner, Sequence(child));
            // tasks_ may have grown; the parent's Task object itself did not move.
            t->child = h.id();
            break;
        }
        case WaitKind::None:
            // A suspension that names no wait lasts until the next frame.
            t->kind = WaitKind::NextFrame;
            t->frame = time_.frameCount;
            break;
    }
}

void Engine::resumeSequences() {
    // Keeps stopSequence() from erasing tasks during the pass, which would shift the indices used
    // here.
    resuming_ = true;
    // Sequences started during the pass lie beyond this count and are first looked at in the next
    // one.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n && i < tasks_.size(); ++i) {
        Task* t = tasks_[i].get();
        if (t->finished || t->stopRequested) continue;
        bool ready = false;
        switch (t->kind) {
            case WaitKind::GameTime:
                ready = time_.time + kTimeEpsilon >= t->target;
                break;
            case WaitKind::RealTime:
                ready = time_.unscaledTime + kTimeEpsilon >= t->target;
                break;
            case WaitKind::NextFrame:
                ready = time_.frameCount > t->frame;
                break;
            case WaitKind::Until:
                ready = !t->until || t->until();
                break;
            case WaitKind::Child:
                // A child stands later in the list than its parent, so one that ends in this pass
                // releases the parent in the next.
                ready = !sequenceRunning(t->child);
                break;
            case WaitKind::None:
                ready = true;
                break;
        }
        if (ready) runTask(i);
    }
    resuming_ = false;
    // Drop finished tasks.
    for (auto& t : tasks_)
        if (t->finished && t->handle) {
            t->handle.destroy();
            t->handle = {};
        }
    tasks_.erase(
        std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->handle; }),
        tasks_.end());
}

bool Engine::sequenceRunning(uint64_t id) const {
    // Zero stands for no sequence, as task children start out with it, so waiting on it ends at
    // once.
    if (id == 0) return false;
    for (auto& t : tasks_)
        if (t->id == id) return !t->finished && !t->stopRequested;
    return false;
}

// Stops the sequence and the child it waits for, down the chain. Unknown or finished ids do
// nothing.
void Engine::stopSequence(uint64_t id) {
    for (auto& t : tasks_) {
        if (t->id != id || t->finished) continue;
        t->stopRequested = true;
        t->finished = true;
        // A sequence that stops itself is still on the stack; its frame goes after it
        // suspends. Others go now.
        const bool onStack =
            std::find(runningTasks_.begin(), runningTasks_.end(), id) != runningTasks_.end();
        if (!onStack && t->handle) {
            t->handle.destroy();
            t->handle = {};
        }
        const uint64_t child = t->child;
        if (child) stopSequence(child);
        // The nested call may have erased tasks, so the loop must not go on.
        break;
    }
    if (runningTasks_.empty() && !resuming_)
        tasks_.erase(
            std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->handle; }),
            tasks_.end());
}

void Engine::stopSequencesOf(const Component& owner) {
    // Ids are collected first because stopping may erase from the list being read.
    std::vector<uint64_t> ids;
    for (auto& t : tasks_)
        if (!t->finished && t->owner.get() == &owner) ids.push_back(t->id);
    for (uint64_t id : ids)
        stopSequence(id);
}

// Ends the sequences of all the object's components, whereas the overload above ends those of one.
void Engine::stopSequencesOf(const GameObject& object) {
    std::vector<uint64_t> ids;
    for (auto& t : tasks_)
        if (!t->finished && t->object.get() == &object) ids.push_back(t->id);
    for (uint64_t id : ids)
        stopSequence(id);
}

size_t Engine::runningSequenceCount() const {
    size_t n = 0;
    for (auto& t : tasks_)
        if (!t->finished) ++n;
    return n;
}

}  // namespace eng
