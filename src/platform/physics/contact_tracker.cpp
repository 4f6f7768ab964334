#include "platform/physics/contact_tracker.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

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

void ContactTracker::collect(btDispatcher& d) {
    records_.clear();
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kTouchDistance) continue;
            Collider* c0 = PhysicsWorld::colliderOf(o0, p.m_index0);
            Collider* c1 = PhysicsWorld::colliderOf(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const uint64_t k0 = handleKey(c0), k1 = handleKey(c1);
            const bool flip = k0 > k1;
            Record r{flip ? k1 : k0, flip ? k0 : k1, flip ? c1 : c0, flip ? c0 : c1, {}};
            // Seen from a: the point on b's surface, the normal from b towards a.
            r.point.point = toVec(flip ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            r.point.normal = toVec(flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
            r.point.separation = p.getDistance();
            r.point.impulse = p.getAppliedImpulse();
            records_.push_back(r);
        }
    }
    // Pairs in handle order; a pair's points in manifold order, then deepest first.
    std::stable_sort(records_.begin(), records_.end(), [](const Record& x, const Record& y) {
        return keyLess(x.ka, x.kb, y.ka, y.kb);
    });
    next_.clear();
    nextPoints_.clear();
    for (size_t i = 0; i < records_.size();) {
        size_t j = i;
        Pair pr;
        pr.ka = records_[i].ka;
        pr.kb = records_[i].kb;
        pr.a = records_[i].a;
        pr.b = records_[i].b;
        pr.trigger = records_[i].a->isTrigger || records_[i].b->isTrigger;
        pr.first = uint32_t(nextPoints_.size());
        for (; j < records_.size() && records_[j].ka == pr.ka && records_[j].kb == pr.kb; ++j) {
            nextPoints_.push_back(records_[j].point);
            pr.impulse += records_[j].point.impulse;
        }
        pr.count = uint32_t(j - i);
        std::stable_sort(nextPoints_.begin() + pr.first, nextPoints_.end(),
                         [](const ContactPoint& x, const ContactPoint& y) {
                             return x.separation < y.separation;
                         });
        const Vec3 at = nextPoints_[pr.first].point;
        auto velocityAt = [&at](const Collider& c) {
            const Rigidbody* rb = c.attachedRigidbody();
            return rb && rb->body_ ? rb->pointVelocity(at) : Vec3(0);
        };
        pr.relativeVelocity = velocityAt(*records_[i].a) - velocityAt(*records_[i].b);
        next_.push_back(std::move(pr));
        i = j;
    }
}

void ContactTracker::diffAndDeliver() {
    // One merge walk of the new pairs against the last step's (both sorted by key). The new
    // pairs come first, in key order, then the ended ones, as they always have.
    events_.clear();
    size_t ended = 0;
    {
        size_t o = 0;
        for (size_t i = 0; i < next_.size(); ++i) {
            const Pair& p = next_[i];
            while (o < live_.size() && keyLess(live_[o].ka, live_[o].kb, p.ka, p.kb))
                ++o;
            const bool known =
                o < live_.size() && !live_[o].gone && live_[o].ka == p.ka && live_[o].kb == p.kb;
            if (p.trigger) {
                if (!known) events_.push_back({Kind::Enter, false, uint32_t(i)});
            } else if (!known) {
                events_.push_back({Kind::Begin, false, uint32_t(i)});
            } else if (takesStay(*p.a.get()) || takesStay(*p.b.get())) {
                events_.push_back({Kind::Stay, false, uint32_t(i)});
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
    if (any(c.gameObject())) return true;
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && &rb->gameObject() != &c.gameObject() && any(rb->gameObject());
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
