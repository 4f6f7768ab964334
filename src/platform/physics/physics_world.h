#pragma once
// PhysicsWorld: the engine's Bullet world (single-threaded, one internal step per engine
// physics step, with that step's length). It keeps the bodies in step with the scene's
// Rigidbody, Collider and WheelCollider components, writes the moved bodies' poses back
// to their Transforms, and delivers contact and trigger callbacks after each step.
// Owned by the Engine (an EngineSystem, installed by the "physics" facility). Main thread.
//
// Bodies and shapes are (re)built lazily at the next physics step or cast after a
// component is enabled, disabled, or reports a changed shape; re-parenting a collider
// under another body takes effect when it is next enabled.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/contact.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btConvexShape;
class btTransform;

namespace eng {

class Collider;
class Engine;
class Rigidbody;
class WheelCollider;

/// A filter for internal casts: layers, triggers and one body hierarchy to skip.
struct QueryFilter {
    int layerMask = Physics::kAllLayers;
    bool hitTriggers = true;
    const Rigidbody* ignoreRoot = nullptr;  ///< skip this body's whole hierarchy
};

/// One hit of a swept convex shape.
struct SweepHit {
    float fraction = 1;  ///< of the sweep, 0..1
    Vec3 point{0}, normal{0, 1, 0};
    Collider* collider = nullptr;
    const btCollisionObject* object = nullptr;
    int triangle = -1;  ///< of a triangle mesh, or the part of a body; -1 for others
};

class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of an engine, or null when the facility is not installed.
    static PhysicsWorld* of(Engine& engine);

    int order() const override { return 20; }
    void physicsStep(Engine& engine, float dt) override;
    void afterPhysics(Engine& engine) override;  // drawn poses
    void animate(Engine& engine) override;       // developer overlay

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

    bool raycast(const Vec3& from, const Vec3& to, RaycastHit& hit, const QueryFilter& filter);
    std::vector<RaycastHit> raycastAll(const Vec3& from, const Vec3& to, const QueryFilter& filter);
    bool sphereCast(const Vec3& from, const Vec3& to, float radius, RaycastHit& hit,
                    const QueryFilter& filter);
    /// Sweeps a convex shape; hits whose normal is steeper than `minUpDot` against `up`
    /// are passed over (walls do not lift a wheel).
    bool sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
               const QueryFilter& filter, const Vec3& up, float minUpDot, SweepHit& hit);

    /// The closest hit of a ray whose normal is not steeper than `minUpDot` against `up`.
    bool groundRay(const Vec3& from, const Vec3& to, const QueryFilter& filter, const Vec3& up,
                   float minUpDot, SweepHit& hit);

    /// Short rays cast between these two share one gathering of the broadphase's leaves
    /// near them (the wheels' rays of a step do); nothing may add, move or remove a
    /// collider in between. The hits are those of Bullet's own walks, ties included.
    void beginRayBatch();
    void endRayBatch();
    /// Off: every ray walks Bullet's own trees, for comparing the shortcuts against.
    void setRayShortcuts(bool on) { rayShortcuts_ = on; }

    /// Brings the Bullet world up to date with the components (structure and moved static
    /// or trigger colliders). Each step does it; casts do it once per frame.
    void sync();

    /// Pairs touching after the last step (contacts and trigger overlaps).
    size_t touchingPairCount() const { return contacts_.touchingCount(); }
    uint64_t stepCount() const { return steps_; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }

    // ---- registration, called by the components -------------------------------------
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addRigidbody(Rigidbody& rb);
    void removeRigidbody(Rigidbody& rb);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void structureChanged() { structureDirty_ = true; }

    /// The collider a Bullet object (and compound child / part index) stands for.
    static Collider* colliderOf(const btCollisionObject* object, int childIndex);
    /// True when colliderOf(object, i) is the same for every i (a lone collider, a body
    /// holding one).
    static bool hasOneCollider(const btCollisionObject* object);

  private:
    struct Impl;
    void rebuildStructure();
    void rebuildBody(Rigidbody& rb);
    void buildStandalone(Collider& c);
    void dropStandalone(Collider& c);
    void dropBody(Rigidbody& rb);
    void syncTransforms(float dt);
    void applyFieldChanges(Rigidbody& rb);
    void writeBack();
    void runWheels(float dt);
    void clampFastBodies();
    void collectPairs();
    void diffAndDeliver();
    void endPairsOf(Collider& c);
    void updateFilter(Collider& c);
    void drawOverlay();
    void compactColliders();

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    btDiscreteDynamicsWorld* world_ = nullptr;
    Vec3 gravity_{0, -9.81f, 0};
    bool queriesHitTriggers_ = true;
    bool rayShortcuts_ = true;
    bool structureDirty_ = false;
    uint64_t steps_ = 0;
    uint64_t syncedFrame_ = ~0ull;
    float lastDt_ = 0.02f;

    // Registration order, which compound children and events follow. A removed collider
    // leaves a null slot, so removal is constant-time; sync() closes the gaps in one pass.
    std::vector<Collider*> colliders_;
    // Set for every slot whose collider has a collision object of its own (and maybe for a
    // few that no longer do, until the gaps close): the step's walk over standalone
    // colliders looks at these bytes, not at every collider.
    std::vector<uint8_t> standalone_;
    size_t colliderGaps_ = 0;
    std::vector<Rigidbody*> bodies_;
    std::vector<WheelCollider*> wheels_;
    ContactTracker contacts_;
};

}  // namespace eng
