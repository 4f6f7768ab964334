#pragma once
// ContactTracker: the physics world's bookkeeping of touching pairs. Each step it reads
// Bullet's manifolds into flat lists (one shared list of points, pairs sorted by their
// colliders' handles), walks the new list against the last one to find what began, stayed
// and ended, and delivers the contact and trigger callbacks to the components of both
// sides. Buffers are kept from step to step, so a step with the same contacts allocates
// nothing. A stay goes only to pairs where some component takes stay events: the base
// Component::onContactStay marks its component the first time it runs, so a component
// that does nothing with a stay cannot tell it got none after that. Begins, ends, enters
// and exits are always delivered. Main thread; owned by PhysicsWorld.
#include <cstdint>
#include <vector>

#include "platform/core/handle.h"
#include "platform/physics/contact.h"

class btCollisionObject;
class btDispatcher;
class btRigidBody;

namespace eng {

class Collider;
class Component;

class ContactTracker {
  public:
    /// Starts a step's bookkeeping (call before the step's wheels run).
    void beginStep();
    /// Marks a body that is awake once the step's wheels have run, before Bullet collides:
    /// its manifolds may change in this step. Bodies not marked and asleep at the end of the
    /// step (and static colliders) have manifolds that did not.
    void markAwake(btCollisionObject& body);
    /// The colliders, bodies or their compounds changed: no manifold is taken over as it was.
    void structureChanged() { ++structureEpoch_; }
    /// Reads every manifold's touching points (this step's; call inside the step).
    void collect(btDispatcher& dispatcher);
    /// Delivers begin / stay / end and enter / exit against the last step's pairs.
    void diffAndDeliver();
    /// Ends every pair of `c` at once (it leaves the world); only the other side hears.
    void endPairsOf(Collider& c);
    /// Pairs touching after the last step (contacts and trigger overlaps).
    size_t touchingCount() const;
    /// Calls `f(point)` for every point of the touching pairs (developer overlay).
    template <class F>
    void forEachPoint(F&& f) const {
        for (const Pair& p : live_)
            if (!p.gone)
                for (uint32_t i = 0; i < p.count; ++i)
                    f(livePoints_[p.first + i]);
    }

  private:
    enum class Kind : uint8_t { Begin, Stay, End, Enter, Exit };
    struct Pair {
        uint64_t ka = 0, kb = 0;  // handle keys, ka < kb
        Ref<Collider> a, b;
        // The same colliders, valid from the collection to the start of the delivery (no
        // component runs in between).
        Collider *rawA = nullptr, *rawB = nullptr;
        // Their bodies' Bullet bodies (null for a static side), valid while the structure
        // epoch stays the same.
        const btRigidBody *bodyA = nullptr, *bodyB = nullptr;
        bool trigger = false;
        // The relative velocity was read with both sides at rest and came out as +0: it
        // stays +0 while they stay at rest.
        bool restingVelocity = false;
        bool gone = false;              // ended early (a side left the world)
        uint32_t first = 0, count = 0;  // into the list's points, deepest first
        uint32_t runs = 0;              // the runs it was made of
        int8_t stays = -1;              // took stays at the last check (1), none (0), unknown
        Vec3 relativeVelocity{0};       // a minus b at the deepest point
        float impulse = 0;
    };
    struct Run {  // consecutive manifold points of one pair, before sorting
        uint64_t ka, kb;
        Collider *a, *b;
        uint32_t first, count;  // into runPoints_, seen from a
        bool kept;              // taken over from the last step (its manifold slept)
    };
    struct Event {
        Kind kind;
        bool old;  // the pair is in the last step's list (an end), else in the live one
        uint32_t index;
    };

    const Pair& pairOf(const Event& e) const { return e.old ? old_[e.index] : live_[e.index]; }
    const ContactPoint* pointsOf(const Event& e) const {
        return e.old ? oldPoints_.data() : livePoints_.data();
    }
    void deliver(std::vector<Event>& events);
    void deliverSide(Kind kind, Collider& self, Collider& other, const Pair& pair,
                     const ContactPoint* points, bool sideA);
    static bool takesStay(const Collider& c);

    struct Seen {  // a manifold as the last collection read it, by its index in the list
        const void* manifold;
        const btCollisionObject *o0, *o1;
        int count;
        uint32_t firstRun, runCount;
    };
    bool frozen(const btCollisionObject* o) const;
    bool allAsSeen(btDispatcher& d) const;
    static void readRelativeVelocity(Pair& pair, const Vec3& at);
    static const btRigidBody* bodyOf(const Collider& c);

    std::vector<Run> runs_, prevRuns_;  // in manifold order
    std::vector<ContactPoint> runPoints_, prevRunPoints_;
    std::vector<Seen> seen_, prevSeen_;
    std::vector<uint32_t> order_;  // runs_ by pair
    int awakeTag_ = 1;
    bool sameAsLive_ = false;  // this step's pairs are the live ones
    uint64_t structureEpoch_ = 0, seenEpoch_ = ~0ull;
    // The pairs touching after the last step and their points, and the step before's.
    std::vector<Pair> live_, old_, next_;
    std::vector<ContactPoint> livePoints_, oldPoints_, nextPoints_;
    std::vector<Event> events_, pendingEnds_;
    // The live pairs that took stays when last checked, while the live pairs stay the same
    // and no object gets a new component (a pair that takes none can only start taking
    // them through a new component; one that took them is checked again every step).
    std::vector<uint32_t> stayers_;
    bool stayersKnown_ = false;
    uint64_t stayersStamp_ = 0;
    uint64_t lastDiffStamp_ = ~0ull;  // the last component stamp when stays were checked
    bool epochSame_ = false;          // this step's colliders are the last step's
    std::vector<Ref<Component>> targets_;
    Contact contact_;
    int delivering_ = 0;
};

}  // namespace eng
