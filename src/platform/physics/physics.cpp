/*
 * Passes gravity settings and scene casts on to the current engine's PhysicsWorld. Casts first
 * turn down input that is not finite, bring origin, direction and length down to two end points,
 * and build a QueryFilter from the layer mask and the trigger choice. Without a world, setters do
 * nothing and getters give fixed defaults.
 */
#include "platform/physics/physics.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace eng {
namespace {
PhysicsWorld* world() {
    Engine* e = Engine::current();
    return e ? PhysicsWorld::of(*e) : nullptr;
}
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
QueryFilter filterFor(PhysicsWorld& w, int mask, QueryTriggers t) {
    QueryFilter f;
    f.layerMask = mask;
    f.hitTriggers =
        t == QueryTriggers::UseGlobal ? w.queriesHitTriggers() : t == QueryTriggers::Collide;
    return f;
}
// The end of a cast, or false for a direction or length that cannot be cast.
bool endOf(const Vec3& origin, const Vec3& dir, float maxDistance, Vec3& end) {
    // The length test is negated so that NaN fails it too. An infinite length passes and is cut to
    // 1e7 below, which keeps the end point finite.
    if (!finite(origin) || !finite(dir) || !(maxDistance > 0)) return false;
    const float l = glm::length(dir);
    if (!(l > 1e-12f)) return false;
    // The direction is made unit length first: (0, 0, 2) with a length of 10 ends 10 m from the
    // origin, not 20.
    end = origin + dir / l * std::min(maxDistance, 1e7f);
    return true;
}
}  // namespace

GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = world();
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}
void Physics::setGravity(const Vec3& g) {
    if (PhysicsWorld* w = world()) w->setGravity(g);
}
bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = world();
    return w ? w->queriesHitTriggers() : true;
}
void Physics::setQueriesHitTriggers(bool on) {
    if (PhysicsWorld* w = world()) w->setQueriesHitTriggers(on);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    Vec3 end;
    if (!w || !endOf(origin, direction, maxDistance, end)) return false;
    return w->raycast(origin, end, hit, filterFor(*w, mask, triggers));
}

bool Physics::linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, int mask,
                       QueryTriggers triggers) {
    PhysicsWorld* w = world();
    if (!w || !finite(start) || !finite(end)) return false;
    return w->raycast(start, end, hit, filterFor(*w, mask, triggers));
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, int mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    Vec3 end;
    if (!w || !endOf(origin, direction, maxDistance, end)) return {};
    return w->raycastAll(origin, end, filterFor(*w, mask, triggers));
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, int mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    Vec3 end;
    // The radius is checked here for being finite; the world itself turns down zero and negative
    // ones.
    if (!w || !std::isfinite(radius) || !endOf(origin, direction, maxDistance, end)) return false;
    return w->sphereCast(origin, end, radius, hit, filterFor(*w, mask, triggers));
}

}  // namespace eng
