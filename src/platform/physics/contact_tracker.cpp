#include "platform/physics/contact_tracker.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {
namespace {

// A manifold point counts as touching only at or inside this distance: Bullet keeps points
// up to its breaking threshold, and a resting body hovers within a hair of zero.
constexpr float kTouchDistance = 0.002f;

uint64_t handleKey(const Object* o) {
    return (uint64_t(o->handleIndex()) << 32) | o->handleGeneration();
}

bool keyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) {
    return a0 != a1 ? a0 < a1 : b0 < b1;
}

}  // namespace

bool ContactTracker::frozen(const btCollisionObject* o) const {
    return !o->isActive() && o->getUserIndex2() != awakeTag_;
}

void ContactTracker::markAwake(btCollisionObject& o) {
    o.setUserIndex2(awakeTag_);
}

void ContactTracker::beginStep() {
    awakeTag_ = awakeTag_ == INT_MAX ? 1 : awakeTag_ + 1;
}

bool ContactTracker::allAsSeen(btDispatcher& d) const {
    if (seen_.empty()) return true;
    btPersistentManifold* const* manifolds = d.getInternalManifoldPointer();
    const Seen* seen = seen_.data();
    for (size_t i = 0, n = seen_.size(); i < n; ++i) {
        const btPersistentManifold* m = manifolds[i];
        const Seen& was = seen[i];
        if (was.manifold != m || was.count != m->getNumContacts() || was.o0 != m->getBody0() ||
            was.o1 != m->getBody1())
            return false;
        if (was.count > 0 && !(frozen(was.o0) && frozen(was.o1))) return false;
    }
    return true;
}

namespace {

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool bitsZero(float f) {
    return bitsOf(f) == 0;
}

// No body (a static side), or one standing still: its velocity is +0 at every point. (A
// linear velocity of +0 in every component, an angular one of +0 or -0: read from the bits,
// without a branch per component.)
bool atRest(const btRigidBody* b) {
    if (!b) return true;
    const btVector3& v = b->getLinearVelocity();
    const btVector3& w = b->getAngularVelocity();
    return (bitsOf(v.x()) | bitsOf(v.y()) | bitsOf(v.z())) == 0 &&
           ((bitsOf(w.x()) | bitsOf(w.y()) | bitsOf(w.z())) & 0x7fffffffu) == 0;
}

Vec3 velocityAt(const btRigidBody* b, const Vec3& at) {
    return b ? toVec(b->getVelocityInLocalPoint(toBt(at) - b->getCenterOfMassPosition()))
             : Vec3(0);
}

}  // namespace

const btRigidBody* ContactTracker::bodyOf(const Collider& c) {
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->body_ ? rb->body_.get() : nullptr;
}

// Both sides at rest give +0 + (±0 × r) = +0 in every component, whatever the point (a
// finite one, which a +0 read shows it was); so a pair read as +0 at rest keeps its +0
// for as long as both sides stay at rest at the same point.
void ContactTracker::readRelativeVelocity(Pair& pr, const Vec3& at) {
    const bool rest = atRest(pr.bodyA) && atRest(pr.bodyB);
    const Vec3 v = velocityAt(pr.bodyA, at) - velocityAt(pr.bodyB, at);
    pr.relativeVelocity = v;
    pr.restingVelocity = rest && bitsZero(v.x) && bitsZero(v.y) && bitsZero(v.z);
}

void ContactTracker::collect(btDispatcher& d) {
    // Runs: consecutive touching points of one collider pair in one manifold, in manifold
    // order. Sorting the runs by pair (and, within a pair, by where they started) puts every
    // point where a stable sort of all points by pair would.
    //
    // A manifold between two bodies that slept through the whole step (or a sleeping body
    // and a static collider) was neither refreshed nor solved: Bullet only updates the
    // manifolds of pairs with an awake side and solves only awake islands, and a new
    // manifold is only made for an awake pair. Its runs are last step's, taken over as they
    // were while the manifold list and the colliders' structure stay the same.
    const bool mayReuse = structureEpoch_ == seenEpoch_;
    seenEpoch_ = structureEpoch_;
    epochSame_ = mayReuse;
    const int n = d.getNumManifolds();
    // When every manifold is as it was, so are the pairs: they stay the live ones, and only
    // their bodies' velocities are read again (code may set a sleeping body's velocity).
    sameAsLive_ = mayReuse && size_t(n) == seen_.size() && allAsSeen(d);
    if (sameAsLive_) {
        // A pair whose sides sat still reads the same +0 again (its points and the bodies'
        // poses are those of its last read: both slept through the step).
        for (Pair& pr : live_) {
            if (pr.restingVelocity && atRest(pr.bodyA) && atRest(pr.bodyB)) continue;
            readRelativeVelocity(pr, livePoints_[pr.first].point);
        }
        return;
    }
    prevRuns_.swap(runs_);
    prevRunPoints_.swap(runPoints_);
    prevSeen_.swap(seen_);
    runs_.clear();
    runPoints_.clear();
    seen_.resize(size_t(n));
    btPersistentManifold* const* manifolds = n > 0 ? d.getInternalManifoldPointer() : nullptr;
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = manifolds[i];
        const int count = m->getNumContacts();
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        Seen& seen = seen_[size_t(i)];
        seen = Seen{m, o0, o1, count, uint32_t(runs_.size()), 0};
        if (count == 0) continue;
        if (mayReuse && size_t(i) < prevSeen_.size()) {
            const Seen& was = prevSeen_[size_t(i)];
            if (was.manifold == m && was.o0 == o0 && was.o1 == o1 && was.count == count &&
                frozen(o0) && frozen(o1)) {
                for (uint32_t r = was.firstRun; r < was.firstRun + was.runCount; ++r) {
                    Run run = prevRuns_[r];
                    run.kept = true;
                    const uint32_t from = run.first;
                    run.first = uint32_t(runPoints_.size());
                    runPoints_.insert(runPoints_.end(), prevRunPoints_.begin() + from,
                                      prevRunPoints_.begin() + from + run.count);
                    runs_.push_back(run);
                }
                seen.runCount = uint32_t(runs_.size()) - seen.firstRun;
                continue;
            }
        }
        // A side whose collider does not depend on the point's part (a lone collider, a body
        // of one) is looked up once; the others once per change of part.
        const bool fixed0 = PhysicsWorld::hasOneCollider(o0);
        const bool fixed1 = PhysicsWorld::hasOneCollider(o1);
        int part0 = -2, part1 = -2;
        Collider *c0 = nullptr, *c1 = nullptr;
        uint64_t k0 = 0, k1 = 0;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kTouchDistance) continue;
            if (p.m_index0 != part0 && !(fixed0 && part0 != -2)) {
                part0 = p.m_index0;
                c0 = PhysicsWorld::colliderOf(o0, part0);
                if (c0) k0 = handleKey(c0);
            }
            if (p.m_index1 != part1 && !(fixed1 && part1 != -2)) {
                part1 = p.m_index1;
                c1 = PhysicsWorld::colliderOf(o1, part1);
                if (c1) k1 = handleKey(c1);
            }
            if (!c0 || !c1 || c0 == c1) continue;
            const bool flip = k0 > k1;
            const uint64_t ka = flip ? k1 : k0, kb = flip ? k0 : k1;
            if (runs_.size() == seen.firstRun || runs_.back().ka != ka || runs_.back().kb != kb)
                runs_.push_back({ka, kb, flip ? c1 : c0, flip ? c0 : c1,
                                 uint32_t(runPoints_.size()), 0, false});
            ++runs_.back().count;
            // Seen from a: the point on b's surface, the normal from b towards a.
            ContactPoint& cp = runPoints_.emplace_back();
            cp.point = toVec(flip ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            cp.normal = toVec(flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
            cp.separation = p.getDistance();
            cp.impulse = p.getAppliedImpulse();
        }
        seen.runCount = uint32_t(runs_.size()) - seen.firstRun;
    }
    // Sorted through an index, so that the runs stay in manifold order for the next step.
    // The order depends only on the runs' keys (a run's start grows with its place), so
    // when they are the last step's, in the same places, so is the order.
    bool sameKeys = runs_.size() == prevRuns_.size() && order_.size() == runs_.size();
    for (size_t i = 0; sameKeys && i < runs_.size(); ++i)
        sameKeys = runs_[i].ka == prevRuns_[i].ka && runs_[i].kb == prevRuns_[i].kb;
    if (!sameKeys) {
        order_.resize(runs_.size());
        for (uint32_t i = 0; i < order_.size(); ++i)
            order_[i] = i;
        std::sort(order_.begin(), order_.end(), [this](uint32_t x, uint32_t y) {
            const Run &a = runs_[x], &b = runs_[y];
            return a.ka != b.ka ? a.ka < b.ka : a.kb != b.kb ? a.kb < b.kb : a.first < b.first;
        });
    }
    next_.clear();
    nextPoints_.clear();
    size_t o = 0;  // walks the last step's pairs (by key, as these)
    for (size_t i = 0; i < order_.size();) {
        const Run& run = runs_[order_[i]];
        size_t j = i;
        bool allKept = true;
        for (; j < order_.size() && runs_[order_[j]].ka == run.ka && runs_[order_[j]].kb == run.kb;
             ++j)
            allKept = allKept && runs_[order_[j]].kept;
        while (o < live_.size() && keyLess(live_[o].ka, live_[o].kb, run.ka, run.kb))
            ++o;
        const Pair* was = o < live_.size() && !live_[o].gone && live_[o].ka == run.ka &&
                                  live_[o].kb == run.kb
                              ? &live_[o]
                              : nullptr;
        // A pair made only of runs taken over, as many as it had: the same runs in the same
        // order (they sit where they sat in Bullet's list), so the same points, sorted the
        // same way, and the same impulse.
        if (allKept && was && was->runs == j - i) {
            Pair pr = *was;
            pr.first = uint32_t(nextPoints_.size());
            nextPoints_.insert(nextPoints_.end(), livePoints_.begin() + was->first,
                               livePoints_.begin() + was->first + was->count);
            if (!(pr.restingVelocity && atRest(pr.bodyA) && atRest(pr.bodyB)))
                readRelativeVelocity(pr, nextPoints_[pr.first].point);
            next_.push_back(std::move(pr));
            i = j;
            continue;
        }
        Pair pr;
        pr.ka = run.ka;
        pr.kb = run.kb;
        pr.a = run.a;
        pr.b = run.b;
        pr.rawA = run.a;
        pr.rawB = run.b;
        pr.bodyA = bodyOf(*run.a);
        pr.bodyB = bodyOf(*run.b);
        pr.trigger = run.a->isTrigger || run.b->isTrigger;
        pr.runs = uint32_t(j - i);
        pr.first = uint32_t(nextPoints_.size());
        for (size_t r = i; r < j; ++r)
            for (uint32_t k = 0; k < runs_[order_[r]].count; ++k) {
                const ContactPoint& cp = runPoints_[runs_[order_[r]].first + k];
                nextPoints_.push_back(cp);
                pr.impulse += cp.impulse;
            }
        pr.count = uint32_t(nextPoints_.size()) - pr.first;
        // Deepest first; points as deep as each other keep their order (a stable sort).
        ContactPoint* pts = nextPoints_.data() + pr.first;
        for (uint32_t k = 1; k < pr.count; ++k) {
            const ContactPoint v = pts[k];
            uint32_t m = k;
            for (; m > 0 && v.separation < pts[m - 1].separation; --m)
                pts[m] = pts[m - 1];
            pts[m] = v;
        }
        readRelativeVelocity(pr, pts[0].point);
        next_.push_back(std::move(pr));
        i = j;
    }
}

void ContactTracker::diffAndDeliver() {
    // One merge walk of the new pairs against the last step's (both sorted by key). The new
    // pairs come first, in key order, then the ended ones, as they always have.
    events_.clear();
    const uint64_t stamp = GameObject::lastComponentStamp();
    // A pair that took no stays at the last check takes none now while no object got a new
    // component and no collider moved to another body since.
    const bool keepNoStays = epochSame_ && stamp == lastDiffStamp_;
    lastDiffStamp_ = stamp;
    if (sameAsLive_) {
        // Nothing began or ended: the live pairs stay, and those with a listener stay on.
        if (stayersKnown_ && stayersStamp_ == stamp) {
            size_t k = 0;
            for (const uint32_t i : stayers_) {
                Pair& p = live_[i];
                if (takesStay(*p.rawA) || takesStay(*p.rawB)) {
                    events_.push_back({Kind::Stay, false, i});
                    stayers_[k++] = i;
                } else {
                    p.stays = 0;
                }
            }
            stayers_.resize(k);
        } else {
            stayers_.clear();
            for (size_t i = 0; i < live_.size(); ++i) {
                Pair& p = live_[i];
                const bool takes = !p.trigger && (takesStay(*p.rawA) || takesStay(*p.rawB));
                p.stays = takes ? 1 : 0;
                if (takes) {
                    events_.push_back({Kind::Stay, false, uint32_t(i)});
                    stayers_.push_back(uint32_t(i));
                }
            }
            stayersKnown_ = true;
            stayersStamp_ = stamp;
        }
        deliver(events_);
        return;
    }
    stayersKnown_ = false;
    size_t ended = 0;
    {
        size_t o = 0;
        for (size_t i = 0; i < next_.size(); ++i) {
            Pair& p = next_[i];
            p.stays = -1;
            while (o < live_.size() && keyLess(live_[o].ka, live_[o].kb, p.ka, p.kb))
                ++o;
            const bool known =
                o < live_.size() && !live_[o].gone && live_[o].ka == p.ka && live_[o].kb == p.kb;
            if (p.trigger) {
                if (!known) events_.push_back({Kind::Enter, false, uint32_t(i)});
            } else if (!known) {
                events_.push_back({Kind::Begin, false, uint32_t(i)});
            } else {
                const bool takes = keepNoStays && live_[o].stays == 0
                                       ? false
                                       : takesStay(*p.rawA) || takesStay(*p.rawB);
                p.stays = takes ? 1 : 0;
                if (takes) events_.push_back({Kind::Stay, false, uint32_t(i)});
            }
        }
        size_t n = 0;
        for (size_t i = 0; i < live_.size(); ++i) {
            const Pair& p = live_[i];
            if (p.gone) continue;
            while (n < next_.size() && keyLess(next_[n].ka, next_[n].kb, p.ka, p.kb))
                ++n;
            if (n < next_.size() && next_[n].ka == p.ka && next_[n].kb == p.kb) continue;
            events_.push_back({p.trigger ? Kind::Exit : Kind::End, true, uint32_t(i)});
            ++ended;
        }
    }
    // The new pairs become the live ones; the last step's stay readable for the ends.
    old_.swap(live_);
    live_.swap(next_);
    oldPoints_.swap(livePoints_);
    livePoints_.swap(nextPoints_);
    (void)ended;
    deliver(events_);
}

void ContactTracker::endPairsOf(Collider& c) {
    std::vector<Event> local;
    std::vector<Event>& out = delivering_ > 0 ? pendingEnds_ : local;
    for (size_t i = 0; i < live_.size(); ++i) {
        Pair& p = live_[i];
        if (p.gone || (p.a.get() != &c && p.b.get() != &c)) continue;
        p.gone = true;
        out.push_back({p.trigger ? Kind::Exit : Kind::End, false, uint32_t(i)});
    }
    if (delivering_ == 0 && !local.empty()) deliver(local);
}

size_t ContactTracker::touchingCount() const {
    size_t n = 0;
    for (const Pair& p : live_)
        n += p.gone ? 0 : 1;
    return n;
}

bool ContactTracker::takesStay(const Collider& c) {
    auto any = [](const GameObject& o) {
        for (auto& comp : o.components())
            if (!comp->ignoresContactStay()) return true;
        return false;
    };
    const GameObject& own = c.gameObject();
    const Rigidbody* rb = c.attachedRigidbody();
    const GameObject* body = rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr;
    const uint64_t bodyStamp = body ? body->componentStamp() : 0;
    // Stamps are unique per added component, so an object made later at the same address
    // never matches what was kept for the old one.
    if (c.noStayOwnStamp_ != 0 && c.noStayOwnStamp_ == own.componentStamp() &&
        c.noStayBody_ == body && c.noStayBodyStamp_ == bodyStamp)
        return false;
    if (any(own) || (body && any(*body))) return true;
    Collider& kept = const_cast<Collider&>(c);
    kept.noStayOwnStamp_ = own.componentStamp();
    kept.noStayBody_ = body;
    kept.noStayBodyStamp_ = bodyStamp;
    return false;
}

void ContactTracker::deliver(std::vector<Event>& events) {
    ++delivering_;
    std::vector<Event> round;
    std::vector<Event>* list = &events;
    for (int r = 0; !list->empty() && r < 64; ++r) {
        for (const Event& e : *list) {
            const Pair& pr = pairOf(e);
            Collider* a = pr.a.get();
            Collider* b = pr.b.get();
            if (!a || !b) continue;
            // Points go with begins and stays only; an end has separated.
            const bool withPoints = e.kind == Kind::Begin || e.kind == Kind::Stay;
            const ContactPoint* pts = withPoints ? pointsOf(e) : nullptr;
            // A side that left the world hears nothing more; its partner still may
            // (ends caused by the leaving).
            if (a->registered_) deliverSide(e.kind, *a, *b, pr, pts, true);
            if (b->registered_ && pr.a.get() && pr.b.get())
                deliverSide(e.kind, *b, *a, pr, pts, false);
        }
        round.swap(pendingEnds_);
        pendingEnds_.clear();
        list = &round;
    }
    --delivering_;
}

void ContactTracker::deliverSide(Kind kind, Collider& self, Collider& other, const Pair& pair,
                                 const ContactPoint* points, bool sideA) {
    // Deliveries do not nest (ends during one are queued), so the buffers can be shared.
    targets_.clear();
    for (auto& c : self.gameObject().components())
        targets_.emplace_back(c.get());
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject())
        for (auto& c : rb->gameObject().components())
            targets_.emplace_back(c.get());
    Contact& contact = contact_;
    contact.points.clear();
    const bool isContact = kind == Kind::Begin || kind == Kind::Stay || kind == Kind::End;
    if (isContact) {
        contact.thisCollider = &self;
        contact.otherCollider = &other;
        contact.otherObject = &other.gameObject();
        contact.otherRigidbody = other.attachedRigidbody();
        contact.impulse = pair.impulse;
        if (points)
            for (uint32_t i = 0; i < pair.count; ++i) {
                const ContactPoint& p = points[pair.first + i];
                if (sideA) {
                    contact.points.push_back(p);
                } else {
                    ContactPoint q = p;
                    q.point = p.point + p.normal * p.separation;  // onto a's surface
                    q.normal = -p.normal;
                    contact.points.push_back(q);
                }
            }
        contact.relativeVelocity = sideA ? pair.relativeVelocity : -pair.relativeVelocity;
    }
    const Ref<Collider> otherRef(&other);
    const size_t n = targets_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = targets_[i].get();
        if (!c || c->isBeingDestroyed() || !c->isActiveAndEnabled() || !otherRef) continue;
        switch (kind) {
            case Kind::Begin:
                c->onContactBegin(contact);
                break;
            case Kind::Stay:
                c->onContactStay(contact);
                break;
            case Kind::End:
                c->onContactEnd(contact);
                break;
            case Kind::Enter:
                c->onTriggerEnter(other);
                break;
            case Kind::Exit:
                c->onTriggerExit(other);
                break;
        }
    }
}

}  // namespace eng
