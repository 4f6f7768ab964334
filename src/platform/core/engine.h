#pragma once
#include <algorithm>
// The engine host: owns the objects of the running scene, the frame loop, time, the
// timed-sequence scheduler and the facilities (EngineSystem). One Engine is "current" at a
// time (Engine::current()), which static helpers and sequence handles use. Main thread
// only; the lifecycle order is documented in component.h.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"

namespace eng {

struct EngineConfig {
    bool headless = true;
    bool developerMode = false;  ///< `--dev`: developer overlays and controls
    bool touchMode = false;      ///< `--touch`: the platform reports itself as touch
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine components and static helpers talk to; null when none exists.
    static Engine* current();
    const EngineConfig& config() const { return config_; }

    // ---- frame loop -------------------------------------------------------------------
    /// Runs one frame of `realSeconds` real time (the order is in component.h).
    void step(double realSeconds);
    const Time& time() const { return time_; }
    /// Game time gathered towards the next physics step, as a fraction of a step (0..1):
    /// how far the frame is between the last physics state and the next.
    double physicsRemainder() const {
        const double dt = time_.fixedDeltaTime;
        return dt > 0 ? std::clamp(accumulator_ / dt, 0.0, 1.0) : 0.0;
    }
    void setTimeScale(float scale);
    void setFixedDeltaTime(float seconds);
    void setMaximumDeltaTime(float seconds);
    /// Requests the run loop to end after this frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Tells every enabled component of an active object that the program is ending its
    /// run (the run loop calls it once, after the last frame).
    void notifyApplicationQuit();
    /// True while step() runs.
    bool inFrame() const { return inFrame_; }

    // ---- objects ----------------------------------------------------------------------
    /// A new active object in the current scene (callbacks of components added later run
    /// at once).
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Deferred: the object (and its subtree) is removed at the end of the frame.
    void destroy(GameObject* object);
    /// Deferred: only this component is removed at the end of the frame.
    void destroy(Component* component);
    /// Keeps a root object (and its subtree) alive across scene loads.
    void keepAcrossLoads(GameObject& object);

    /// Active object by name, or by path "Canvas/PauseMenu" from a root.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// First component of type T on an active object, in creation order.
    /// Kept from the last call while the scene's shape (SceneShape) is the same: parts of
    /// the game ask for it every frame.
    template <class T>
    T* findFirst(bool includeInactive = false) const {
        struct Kept {
            const Engine* engine = nullptr;
            uint64_t shape = 0;
            T* found = nullptr;
        };
        static Kept kept[2];
        Kept& k = kept[includeInactive ? 1 : 0];
        if (k.engine == this && k.shape == SceneShape::version()) return k.found;
        T* found = nullptr;
        for (auto& o : objects_) {
            if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->getComponent<T>()) {
                found = t;
                break;
            }
        }
        k = {this, SceneShape::version(), found};
        return found;
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* t : o->getComponents<T>())
                out.push_back(t);
        }
        return out;
    }
    /// Root objects in creation order (kept objects included).
    std::vector<GameObject*> rootObjects() const;
    size_t objectCount() const { return objects_.size(); }

    // ---- loader support ---------------------------------------------------------------
    /// Starts building a batch: objects created until endBuild wait for their callbacks.
    void beginBuild();
    /// Runs onCreate + onEnable object by object for the batch (objects active in the
    /// hierarchy only; inactive ones wait for their first activation).
    void endBuild();
    bool building() const { return buildDepth_ > 0; }
    /// Destroys every object of the current scene now (kept objects stay) and opens a new
    /// scene id for the objects created afterwards.
    void unloadScene();
    int currentSceneId() const { return sceneId_; }

    // ---- facilities -------------------------------------------------------------------
    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        addSystemImpl(std::move(system));
        return ref;
    }
    /// Kept from the last call until a facility is added or an engine goes: components
    /// reach their facility several times a frame.
    template <class T>
    T* system() const {
        struct Kept {
            const Engine* engine = nullptr;
            uint64_t systems = 0;
            T* found = nullptr;
        };
        static Kept kept;
        if (kept.engine == this && kept.systems == systemsVersion_) return kept.found;
        T* found = nullptr;
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                found = t;
                break;
            }
        kept = {this, systemsVersion_, found};
        return found;
    }

    // ---- timed sequences --------------------------------------------------------------
    SequenceHandle startSequence(Component& owner, Sequence sequence);
    bool sequenceRunning(uint64_t id) const;
    void stopSequence(uint64_t id);
    void stopSequencesOf(const Component& owner);
    void stopSequencesOf(const GameObject& object);
    size_t runningSequenceCount() const;

    // ---- internals used by GameObject / Component ---------------------------------------
    void componentAttached(Component& c);
    void activate(Component& c);
    void deactivate(Component& c);

  private:
    struct Task;
    void addSystemImpl(std::unique_ptr<EngineSystem> system);
    void flushStarts();
    void runPhysicsSteps();
    void resumeSequences();
    void runTask(size_t index);
    void afterResume(size_t index);
    void destroyPending();
    void destroyNow(const std::vector<GameObject*>& roots);
    void destroyComponentNow(Component& c);
    void compactLists();
    void requestStart(Component& c);

    EngineConfig config_;
    Time time_;
    double accumulator_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    int sceneId_ = 1;
    int buildDepth_ = 0;
    std::vector<GameObject*> buildBatch_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // Changes whenever any engine's facilities change (added, or the engine gone).
    static inline uint64_t systemsVersion_ = 1;

    // Per-step callback lists, in creation order; entries are nulled on destruction and
    // compacted at the end of the frame.
    std::vector<Component*> frameList_, lateList_, physicsList_;
    // Most entries belong to inactive or unstarted objects. Each list keeps the places of
    // the entries it would call, found again whenever `callEpoch_` moves: at every change
    // of what decides whether an entry is called (enabled, active in the hierarchy,
    // started, destroyed, the lists themselves).
    struct Callable {
        std::vector<uint32_t> at;
        uint64_t epoch = ~uint64_t(0);
    };
    Callable frameCallable_, lateCallable_, physicsCallable_;
    uint64_t callEpoch_ = 0;
    void callsMayChange() { ++callEpoch_; }
    template <uint32_t Bit, class Call>
    void callEach(std::vector<Component*>& list, Callable& callable, Call call);
    std::vector<Component*> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    bool listsDirty_ = false;

    std::vector<std::unique_ptr<Task>> tasks_;
    uint64_t nextTaskId_ = 1;
    std::vector<uint64_t> runningTasks_;  // ids of the sequences on the call stack
    bool resuming_ = false;

    Engine* previousCurrent_ = nullptr;
    friend class GameObject;
    friend class Component;
};

}  // namespace eng
