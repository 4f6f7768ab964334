/*
 * Keeps a Bullet world in step with the engine's colliders, rigid bodies and wheels, and answers
 * casts against it. Components register and mark the structure dirty; sync then works out
 * ownership and rebuilds bodies and lone collision objects. physicsStep carries transforms in,
 * runs one Bullet step whose callbacks drive the wheels, stop fast bodies and gather contacts,
 * then writes poses back and delivers contact changes. afterPhysics sets up blended drawing
 * between steps. Casts use callbacks that map Bullet objects back to colliders through their user
 * index and pointer.
 */
#include "platform/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/app/facility.h"
#include "platform/core/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/convex_mesh_contact.h"
#include "platform/physics/compound_contact.h"
#include "platform/physics/convex_pair_contact.h"
#include "platform/physics/lean_dynamics_world.h"
#include "platform/physics/lean_solver.h"
#include "platform/physics/ray_query.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/wheel_solver.h"

namespace eng {
namespace {

// What a Bullet object's user pointer points at.
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;

// Broadphase groups. Static things never pair with each other (the overlap filter also
// drops pairs of two body-less objects, e.g. a static trigger and a wall).
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger;
constexpr int kMaskStatic = kGroupDynamic | kGroupTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger;
// Triggers are missing from their own mask, so two triggers never form a pair. Static and
// kinematic things leave each other out in the same way.
constexpr int kMaskTrigger = kGroupDynamic | kGroupStatic | kGroupKinematic;

const Rigidbody* rootOf(const btCollisionObject* o);

// Decides whether two objects with overlapping bounds become a pair at all, before contacts are
// computed for them. Each side's group has to be in the other's mask, and a wish of either body to
// ignore the other is enough to drop the pair.
struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const Rigidbody* r0 = rootOf(o0);
        const Rigidbody* r1 = rootOf(o1);
        if (!r0 && !r1) return false;  // two static things (a static trigger and a wall)
        if (r0 && r1 && (r0->ignoresCollisionsWith(*r1) || r1->ignoresCollisionsWith(*r0)))
            return false;
        return r0 != r1;  // parts of one body hierarchy never touch each other
    }
};

// A mask of 8 accepts layer 3, since 1 << 3 is 8, and a mask of 7 refuses it. A layer outside 0 to
// 31 has no bit in the mask and could not be shifted to one, so it passes whatever the mask says.
bool passesLayer(const Collider& c, int mask) {
    const int layer = c.gameObject().layer();
    if (layer < 0 || layer > 31) return true;
    return (mask & (1 << layer)) != 0;
}

// The early test on a whole Bullet object. Triggers need checking on lone colliders only, because
// rebuildStructure keeps them out of the compounds of bodies. Layers wait for passesCollider,
// where the part that was hit is known.
bool passesObject(const btCollisionObject* o, const QueryFilter& f) {
    if (f.ignoreRoot && rootOf(o) == f.ignoreRoot) return false;
    if (o->getUserIndex() == kKindCollider) {
        auto* c = static_cast<const Collider*>(o->getUserPointer());
        if (c->isTrigger && !f.hitTriggers) return false;
    }
    return true;
}

bool passesCollider(const Collider& c, const QueryFilter& f) {
    if (c.isTrigger && !f.hitTriggers) return false;
    return passesLayer(c, f.layerMask);
}

// Turns ray hits into RaycastHit values. With all_ false it keeps the nearest hit and shrinks
// m_closestHitFraction, which cuts off later candidates; with all_ true the fraction stays at 1
// and hits gathers the lot. filter_ is a reference, so the filter has to outlive the cast.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, bool all)
        : from_(from), to_(to), filter_(f), all_(all) {
        // The default (sub-simplex) ray test drifts by centimetres on large boxes.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // Also the place where boxes and static meshes are cast. False tells Bullet to skip the
    // object, either because the filter refused it or because its hits have been recorded here
    // already. Bullet declares this method const, hence the const_cast.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!passesObject(o, filter_)) return false;
        // Boxes, alone or as all the parts of a body, are cast here exactly; Bullet's
        // convex ray cast tilts a box's normal by up to 4 degrees.
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const_cast<RayCallback*>(this)->castBox(
                o, -1, o->getWorldTransform(),
                static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
            return false;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            const int n = compound->getNumChildShapes();
            // One part that is not a box sends the whole compound to Bullet. This is settled
            // before the first box is cast, or boxes ahead of that part would be reported twice.
            for (int i = 0; i < n; ++i)
                if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
            for (int i = 0; i < n; ++i)
                const_cast<RayCallback*>(this)->castBox(
                    o, i, o->getWorldTransform() * compound->getChildTransform(i),
                    static_cast<const btBoxShape*>(compound->getChildShape(i))
                        ->getHalfExtentsWithMargin());
            return false;
        }
        // A static triangle mesh: Bullet's ray test of it, through the mesh's grid of leaves.
        if (meshes_ && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            const_cast<RayCallback*>(this)->castMesh(
                o, *static_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(shape)));
            return false;
        }
        return true;
    }
    // What Bullet's rayTestSingleInternal does for a triangle mesh: the ray in the mesh's
    // frame, each triangle hit reported with its normal turned into the world.
    struct MeshHits : btTriangleRaycastCallback {
        MeshHits(const btVector3& from, const btVector3& to, RayCallback& result,
                 const btCollisionObject* object, const btTransform& pose)
            : btTriangleRaycastCallback(from, to, result.m_flags), result_(result),
              object_(object), pose_(pose) {}
        // The returned fraction becomes the limit for the triangles still to be tested. When the
        // filter turns a triangle down, the old limit comes back and a farther one can still be
        // hit.
        btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                           int triangleIndex) override {
            btCollisionWorld::LocalShapeInfo shapeInfo;
            shapeInfo.m_shapePart = partId;
            shapeInfo.m_triangleIndex = triangleIndex;
            btVector3 hitNormalWorld = pose_.getBasis() * hitNormalLocal;
            btCollisionWorld::LocalRayResult rayResult(object_, &shapeInfo, hitNormalWorld,
                                                       hitFraction);
            return result_.addSingleResult(rayResult, true);
        }
        RayCallback& result_;
        const btCollisionObject* object_;
        btTransform pose_;
    };
    void castMesh(const btCollisionObject* o, btBvhTriangleMeshShape& mesh) {
        const btTransform& pose = o->getWorldTransform();
        btTransform worldToObject = pose.inverse();
        btVector3 fromLocal = worldToObject * from_;
        btVector3 toLocal = worldToObject * to_;
        MeshHits hits(fromLocal, toLocal, *this, o, pose);
        // A hit already found on another object limits this mesh too. That works because a
        // fraction along the ray means the same point in the world's frame and in the mesh's.
        hits.m_hitFraction = m_closestHitFraction;
        meshes_->performRaycast(mesh, hits, fromLocal, toLocal);
    }
    // Slab test in the box's frame. A ray that starts inside the box does not hit it.
    void castBox(const btCollisionObject* o, int child, const btTransform& pose,
                 const btVector3& half) {
        const btVector3 a = pose.invXform(from_), b = pose.invXform(to_);
        const btVector3 d = b - a;
        // enter and exit bound the stretch of the ray that lies inside the slabs seen so far. With
        // a half size of 1, a ray from x = -3 to 3 has d = 6, enters at 2/6 and leaves at 4/6, and
        // axis 0 is kept for the normal. From a start inside the box no slab raises enter above 0,
        // so axis stays -1 and no hit is reported.
        btScalar enter = 0, exit = 1;
        int axis = -1;
        for (int k = 0; k < 3; ++k) {
            // The ray runs parallel to this slab and cannot be divided by d. It either misses the
            // box outright or is not limited by this axis.
            if (std::abs(d[k]) < btScalar(1e-12)) {
                if (a[k] < -half[k] || a[k] > half[k]) return;
                continue;
            }
            btScalar t0 = (-half[k] - a[k]) / d[k], t1 = (half[k] - a[k]) / d[k];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) enter = t0, axis = k;
            if (t1 < exit) exit = t1;
            if (enter > exit) return;
        }
        if (axis < 0 || enter >= m_closestHitFraction) return;
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1 : 1;
        // m_triangleIndex carries the compound child, as it does in Bullet's own compound casts,
        // so that colliderOf can find the part. A lone box passes no shape info and reads back as
        // -1.
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, pose.getBasis() * n,
                                           enter);
        addSingleResult(r, true);
    }
    // Hits from Bullet and those cast above both end up here. Returning the unchanged
    // m_closestHitFraction refuses a hit without shortening the ray, so whatever lies behind a
    // filtered collider or a slope that upCheck_ rejects can still be found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::colliderOf(r.m_collisionObject, child);
        if (!c || !passesCollider(*c, filter_)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        const btVector3 dir = to_ - from_;
        if (n.dot(dir) > 0) n = -n;  // mesh back faces: face the caster
        if (upCheck_ && n.normalized().dot(up_) < minUpDot_) return m_closestHitFraction;
        RaycastHit h;
        h.point = toVec(from_.lerp(to_, r.m_hitFraction));
        h.normal = toVec(n.normalized());
        h.distance = float(dir.length() * r.m_hitFraction);
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        h.isTrigger = c->isTrigger;
        // m_collisionObject is left null in this mode, so hasHit() stays false and raycastAll
        // reads the list instead.
        if (all_) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = h;
        bestFraction = float(r.m_hitFraction);
        bestTriangle = child;
        return r.m_hitFraction;
    }
    btVector3 from_, to_;
    const QueryFilter& filter_;
    bool all_;
    bool upCheck_ = false;
    btVector3 up_{0, 1, 0};
    float minUpDot_ = -2;
    MeshRayCache* meshes_ = nullptr;
    RaycastHit best;
    float bestFraction = 1;
    int bestTriangle = -1;
    std::vector<RaycastHit> hits;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const QueryFilter& f, const btVector3& up, float minUpDot, const btVector3& dir)
        : filter_(f), up_(up), minUpDot_(minUpDot), dir_(dir) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return passesObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::colliderOf(r.m_hitCollisionObject, child);
        if (!c || !passesCollider(*c, filter_)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        if (n.dot(dir_) > 0) n = -n;
        // A normal this short cannot be made unit length and gives no slope to judge, so the hit
        // is passed over and the sweep goes on.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        if (n.dot(up_) < minUpDot_) return m_closestHitFraction;  // too steep: keep looking
        m_closestHitFraction = r.m_hitFraction;
        hit.fraction = float(r.m_hitFraction);
        hit.point = toVec(r.m_hitPointLocal);
        hit.normal = toVec(n);
        hit.collider = c;
        hit.object = r.m_hitCollisionObject;
        found = true;
        return r.m_hitFraction;
    }
    const QueryFilter& filter_;
    btVector3 up_;
    float minUpDot_;
    btVector3 dir_;
    SweepHit hit;
    bool found = false;
};

// The sweep of a fast body: the nearest static or kinematic surface it moves into (not
// triggers, not its own hierarchy, not surfaces it moves away from or along).
struct FastBodyCallback : btCollisionWorld::ClosestConvexResultCallback {
    FastBodyCallback(const btVector3& from, const btVector3& to, const Rigidbody* root)
        : ClosestConvexResultCallback(from, to), root_(root), motion_(to - from) {
        m_collisionFilterGroup = kGroupDynamic;
        m_collisionFilterMask = kGroupStatic | kGroupKinematic;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o->hasContactResponse() && rootOf(o) != root_;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        // A body gliding along a floor has a dot product of 0 with the floor's normal and must not
        // be stopped by it. Only a normal that opposes the motion counts as a surface in the way.
        if (n.dot(motion_) >= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const Rigidbody* root_;
    btVector3 motion_;
};

const Rigidbody* rootOf(const btCollisionObject* o) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindBody) return static_cast<const Rigidbody*>(o->getUserPointer());
    if (o->getUserIndex() == kKindCollider) {
        auto* c = static_cast<const Collider*>(o->getUserPointer());
        return c->attachedRigidbody();
    }
    return nullptr;
}

// Divides by the length, so a quaternion of length 2 comes back with length 1. A zero, NaN or
// infinite one becomes the identity, as a pose made from it would carry NaN into Bullet.
Quat safeRotation(const Quat& q) {
    const float l = glm::length(q);
    return l > 1e-6f && std::isfinite(l) ? q / l : identityQuat();
}

// Bullet sets aside room for 4,096 manifolds and 4,096 pair algorithms up front (about
// 4.2 MiB, every page written when the free lists are laid). A level keeps a few hundred
// at most; past the pools Bullet takes further ones from the heap, which changes where
// they live and nothing else.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

}  // namespace

// The order of the members matters. The dispatcher takes the configuration, the contact helpers
// take both, and the world takes the dispatcher, broadphase, solver and configuration, so each
// comes after what it is built from, and the world is destroyed before the parts it points to.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    ConvexMeshContacts meshContacts{dispatcher, config};  // boxes, capsules against meshes
    ConvexPairContacts pairContacts{dispatcher, config};  // capsules against boxes
    CompoundContacts compoundContacts{dispatcher, config};  // bodies against lone colliders
    RayBroadphase broadphase;
    MeshRayCache meshRays;
    LeanSolver solver;
    LeanDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    OverlapFilter filter;
};

// Sets Bullet up with two callbacks inside its step: one before collision detection for the wheels
// and one after integration for the sweep of fast bodies and the contacts. Both get back to this
// object through the world's user info, so it has to stay at one address for as long as the world
// lives.
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    world_ = &impl_->world;
    world_->setGravity(toBt(gravity_));
    world_->getPairCache()->setOverlapFilterCallback(&impl_->filter);
    // Only moving objects get their bounds refreshed each step; we refresh moved statics.
    world_->setForceUpdateAllAabbs(false);
    // Contacts are read inside the step so the pairs are those the solver saw.
    world_->setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar) {
            auto* self = static_cast<PhysicsWorld*>(w->getWorldUserInfo());
            self->clampFastBodies();
            self->collectPairs();
        },
        this, false);
    // Wheels run before Bullet integrates, in body order.
    world_->setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar dt) {
            static_cast<PhysicsWorld*>(w->getWorldUserInfo())->runWheels(float(dt));
        },
        this, true);
    // A fixed solver order keeps runs bit-identical.
    world_->getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

// Clears the back pointers so that components which outlive the world do not reach into it.
// Objects leave Bullet's world before they are freed, because Bullet holds plain pointers to them.
// colliders_ may still have gaps left by removeCollider, hence the null test.
PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world does; detach any that did not.
    for (WheelCollider* w : wheels_)
        w->registered_ = false, w->body_ = nullptr;
    for (Collider* c : colliders_) {
        if (!c) continue;
        if (c->object_) world_->removeCollisionObject(c->object_.get());
        c->object_.reset();
        c->shape_.reset();
        c->registered_ = false;
        c->world_ = nullptr;
        c->owner_ = nullptr;
    }
    for (Rigidbody* rb : bodies_) {
        dropBody(*rb);
        rb->registered_ = false;
        rb->world_ = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::of(Engine& engine) {
    return engine.system<PhysicsWorld>();
}

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        log::warn("physics: gravity must be finite; kept ({}, {}, {})", gravity_.x, gravity_.y,
                  gravity_.z);
        return;
    }
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (Rigidbody* rb : bodies_)
        if (rb->body_) {
            // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's own setGravity passes them by
            // and the value is set on each one here. A resting body has to be woken or it would
            // not respond to the change.
            rb->body_->setGravity(rb->useGravity ? toBt(g) : btVector3(0, 0, 0));
            rb->body_->activate();
        }
}

// Maps a Bullet object and hit index back to a component. A lone object names its collider
// directly and ignores the index, which for a mesh is a triangle number. For a body the index is
// the compound child and picks from children_, which is kept in the same order; the entry can be
// null after removeCollider.
Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kKindBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        if (childIndex >= 0 && size_t(childIndex) < rb->children_.size())
            return rb->children_[size_t(childIndex)];
        // Without a usable index the answer is still clear if the body has a single part. With
        // several parts the result is null.
        if (rb->children_.size() == 1) return rb->children_[0];
    }
    return nullptr;
}

bool PhysicsWorld::hasOneCollider(const btCollisionObject* o) {
    if (!o) return true;
    if (o->getUserIndex() == kKindBody)
        return static_cast<const Rigidbody*>(o->getUserPointer())->children_.size() <= 1;
    return true;
}

// ---- registration -----------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    // The slot is the position in colliders_ and standalone_, which grow side by side, and lets
    // removeCollider find the entry without a search. Bullet hears nothing yet: the collision
    // object or compound child is made at the next sync.
    if (c.registered_) return;
    c.registered_ = true;
    c.world_ = this;
    c.shapeDirty_ = true;
    c.slot_ = colliders_.size();
    colliders_.push_back(&c);
    standalone_.push_back(0);
    structureDirty_ = true;
}

// Leaves a null in the slot instead of erasing it, so the slots of the other colliders stay right
// until compactColliders closes the gaps. Pairs are ended first, while the collider still has its
// owner and its collision object.
void PhysicsWorld::removeCollider(Collider& c) {
    contacts_.structureChanged();
    if (!c.registered_) return;
    c.registered_ = false;
    endPairsOf(c);
    colliders_[c.slot_] = nullptr;
    ++colliderGaps_;
    dropStandalone(c);
    if (Rigidbody* rb = c.owner_) {
        // The compound keeps its (body-owned) child shape until the rebuild; the slot no
        // longer names the collider.
        if (c.childIndex_ >= 0 && size_t(c.childIndex_) < rb->children_.size())
            rb->children_[size_t(c.childIndex_)] = nullptr;
        rb->structureDirty_ = true;
    }
    c.owner_ = nullptr;
    c.childIndex_ = -1;
    structureDirty_ = true;
}

void PhysicsWorld::addRigidbody(Rigidbody& rb) {
    if (rb.registered_) return;
    rb.registered_ = true;
    rb.world_ = this;
    rb.structureDirty_ = true;
    rb.pose_ = &rb.transform();
    bodies_.push_back(&rb);
    structureDirty_ = true;
}

// Colliders and wheels of the body lose their owner here but are not rebuilt. The dirty structure
// makes the next sync look for another body above them; a collider that finds none becomes a
// static object of its own.
void PhysicsWorld::removeRigidbody(Rigidbody& rb) {
    contacts_.structureChanged();
    if (!rb.registered_) return;
    rb.registered_ = false;
    dropBody(rb);
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    for (Collider* c : colliders_)
        if (c && c->owner_ == &rb) {
            c->owner_ = nullptr;
            c->childIndex_ = -1;
        }
    for (WheelCollider* w : wheels_)
        if (w->body_ == &rb) w->body_ = nullptr;
    structureDirty_ = true;
}

void PhysicsWorld::addWheel(WheelCollider& w) {
    if (w.registered_) return;
    w.registered_ = true;
    wheels_.push_back(&w);
    structureDirty_ = true;
}

void PhysicsWorld::removeWheel(WheelCollider& w) {
    if (!w.registered_) return;
    w.registered_ = false;
    w.grounded_ = false;
    wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), &w), wheels_.end());
    if (Rigidbody* rb = w.body_) {
        rb->wheels_.erase(std::remove(rb->wheels_.begin(), rb->wheels_.end(), &w),
                          rb->wheels_.end());
    }
    w.body_ = nullptr;
    structureDirty_ = true;
}

// ---- structure --------------------------------------------------------------------------

void PhysicsWorld::sync() {
    syncedFrame_ = engine_.time().frameCount;
    // Gaps are closed before anything else because the loops that follow use the entries of
    // colliders_ without a null test.
    if (colliderGaps_ > 0) compactColliders();
    // A collider's shape or a body is only ever marked dirty together with the structure
    // (a shape changed, a component added or removed), so a clean structure has nothing
    // of either to rebuild.
    if (!structureDirty_) return;
    rebuildStructure();
    // Owners are settled by now, so a dirty collider can be sent the right way: as part of a body
    // it marks that body, which is rebuilt whole, and otherwise it gets an object of its own.
    // Bodies come last so that the marks set here are seen.
    for (Collider* c : colliders_) {
        if (!c->shapeDirty_) continue;
        if (c->owner_ && !c->isTrigger)
            c->owner_->structureDirty_ = true;
        else
            buildStandalone(*c);
    }
    for (Rigidbody* rb : bodies_)
        if (rb->structureDirty_) rebuildBody(*rb);
}

// Moves the remaining colliders down in order and renumbers their slots. The write position never
// overtakes the read position, so one vector serves for both. From A, null, B it makes A, B, and
// the slot of B goes from 2 to 1.
void PhysicsWorld::compactColliders() {
    size_t n = 0;
    for (Collider* c : colliders_)
        if (c) {
            c->slot_ = n;
            standalone_[n] = c->object_ != nullptr;
            colliders_[n++] = c;
        }
    colliders_.resize(n);
    standalone_.resize(n);
    colliderGaps_ = 0;
}

// Works out from the transform hierarchy which body owns each collider and wheel, and compares the
// result with what was there before. A body whose list of parts comes out the same is not marked
// for a rebuild here.
void PhysicsWorld::rebuildStructure() {
    contacts_.structureChanged();
    structureDirty_ = false;
    // Outermost body of each hierarchy: contacts inside one hierarchy are never made.
    for (Rigidbody* rb : bodies_) {
        // The walk goes all the way up and a later find replaces an earlier one, so the registered
        // body nearest the top is the one that stays.
        rb->root_ = rb;
        for (Transform* t = rb->transform().parent(); t; t = t->parent())
            for (Rigidbody* up : t->gameObject().getComponents<Rigidbody>())
                if (up->registered_) rb->root_ = up;
    }
    std::vector<std::vector<Collider*>> children(bodies_.size());
    for (Collider* c : colliders_) {
        // Here the nearest registered body wins, beginning with those on the collider's own
        // object. If there is none, the owner stays null and the collider becomes static scenery.
        Rigidbody* owner = nullptr;
        for (const Transform* t = &c->transform(); t && !owner; t = t->parent())
            for (Rigidbody* rb : t->gameObject().getComponents<Rigidbody>())
                if (rb->registered_) {
                    owner = rb;
                    break;
                }
        const bool wasStandalone = c->object_ != nullptr;
        const Rigidbody* oldOwner = c->owner_;
        c->owner_ = owner;
        // Solid parts of a body live in its compound and give up any object of their own. A
        // trigger keeps a separate object even under a body, with owner_ telling whose it is, and
        // is built again when it had no object, changed owner or has a dirty shape.
        if (owner && !c->isTrigger) {
            dropStandalone(*c);
            const size_t bi =
                size_t(std::find(bodies_.begin(), bodies_.end(), owner) - bodies_.begin());
            children[bi].push_back(c);
        } else if (!wasStandalone || oldOwner != owner || c->shapeDirty_) {
            buildStandalone(*c);
        } else {
            updateFilter(*c);
        }
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        // The comparison covers order as well as membership, because a position in this list is
        // also a child index in the compound.
        if (children[i] != rb->children_) {
            rb->children_ = children[i];
            rb->structureDirty_ = true;
        }
        rb->wheels_.clear();
    }
    for (WheelCollider* w : wheels_) {
        w->body_ = nullptr;
        for (const Transform* t = &w->transform(); t && !w->body_; t = t->parent())
            for (Rigidbody* rb : t->gameObject().getComponents<Rigidbody>())
                if (rb->registered_) {
                    w->body_ = rb;
                    break;
                }
        if (w->body_)
            w->body_->wheels_.push_back(w);
        else
            log::warn("physics: WheelCollider on \"{}\" has no Rigidbody above it and does nothing",
                      w->gameObject().path());
    }
    for (Rigidbody* rb : bodies_) {
        // The solver arrives with the first wheel and goes with the last. Other changes to the
        // wheels leave an existing one in place.
        if (!rb->wheels_.empty() && !rb->solver_) {
            rb->solver_ = std::make_unique<WheelSolver>(*this, *rb);
        } else if (rb->wheels_.empty() && rb->solver_) {
            rb->solver_.reset();
        }
    }
}

// Builds the compound from the body's parts and brings the btRigidBody in line with the
// component's fields. The body is taken out of the world first and added again once it is set up,
// since Bullet files it by its flags, group and mask at the moment it is added. An existing
// btRigidBody is reused and keeps its velocity; a new one starts from the pending values.
void PhysicsWorld::rebuildBody(Rigidbody& rb) {
    contacts_.structureChanged();
    rb.structureDirty_ = false;
    Transform& t = rb.transform();
    Vec3 v = rb.pendingVelocity_, w = rb.pendingAngular_;
    bool existed = false;
    if (rb.body_) {
        v = toVec(rb.body_->getLinearVelocity());
        w = toVec(rb.body_->getAngularVelocity());
        world_->removeRigidBody(rb.body_.get());
        existed = true;
    }
    auto compound = std::make_unique<btCompoundShape>(true, int(rb.children_.size()));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Collider*> kept;
    const Quat bodyRot = safeRotation(t.rotation());
    const Quat invRot = glm::inverse(bodyRot);
    const Vec3 bodyPos = t.position();
    const Vec3 com = rb.centerOfMass;
    for (Collider* c : rb.children_) {
        if (!c) continue;
        const Vec3 scale = c->transform().lossyScale();
        auto shape = c->createShape(scale, !rb.isKinematic);
        c->shapeDirty_ = false;
        c->builtScale_ = scale;
        // A collider that yields no shape is left out of kept, which then becomes children_. That
        // keeps list positions and compound child indices equal.
        if (!shape) {
            c->childIndex_ = -1;
            continue;
        }
        const Quat cRot = safeRotation(c->transform().rotation());
        const Vec3 cPos = c->transform().position() + cRot * (c->center * scale);
        // The compound's origin is the centre of mass, so a part is placed relative to the body
        // and then shifted back by com. A part 2 m above the body, with the centre of mass 0.5 m
        // up, sits at 1.5.
        const btTransform local = toBt(invRot * (cPos - bodyPos) - com, invRot * cRot);
        c->childIndex_ = int(kept.size());
        compound->addChildShape(local, shape.get());
        shapes.push_back(std::move(shape));
        kept.push_back(c);
    }
    rb.children_ = kept;

    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        log::warn("physics: Rigidbody on \"{}\" has mass {}; using 1 kg", rb.gameObject().path(),
                  mass);
        mass = 1;
    }
    btVector3 inertia(0, 0, 0);
    if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);
    // Without parts the inertia stays zero, which Bullet takes to mean that the body cannot be
    // turned about that axis. The fallback is 2/5 m r^2 with r = 0.5: for 10 kg that is 0.4 * 10 *
    // 0.25 = 1 on each axis.
    if (!(inertia.x() > 0 && inertia.y() > 0 && inertia.z() > 0)) {
        const float s = 0.4f * mass * 0.25f;  // a 0.5 m sphere
        inertia.setValue(s, s, s);
    }
    if (!rb.body_) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        rb.body_ = std::make_unique<btRigidBody>(info);
    } else {
        rb.body_->setCollisionShape(compound.get());
    }
    btRigidBody& body = *rb.body_;
    body.setUserPointer(&rb);
    body.setUserIndex(kKindBody);
    // The flag stops addRigidBody and the world's setGravity from overwriting the gravity that
    // useGravity decides for this body.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(0, 0);  // drag is ours (see syncTransforms)
    // A mass of 0 makes a kinematic body immovable for the solver, and with deactivation off it
    // does not fall asleep. Giving a dynamic body its mass also clears the static flag that Bullet
    // sets for a mass of 0, which matters when a body changes from one kind to the other.
    if (rb.isKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        // Bullet's default thresholds would put a slowly rolling car to sleep.
        body.setSleepingThresholds(0.05f, 0.05f);
    }
    body.updateInertiaTensor();
    body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    // Bullet's position for a body is its centre of mass and not the transform's position.
    // writeBack takes the same offset off again.
    const btTransform pose = toBt(bodyPos + bodyRot * com, bodyRot);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (!rb.isKinematic) {
        body.setLinearVelocity(toBt(v));
        body.setAngularVelocity(rb.freezeRotation ? btVector3(0, 0, 0) : toBt(w));
    } else {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.clearForces();
    const int group = rb.isKinematic ? kGroupKinematic : kGroupDynamic;
    const int mask = rb.isKinematic ? kMaskKinematic : kMaskDynamic;
    world_->addRigidBody(&body, group, mask);
    // Bullet turns this acceleration into a force with the mass it knows at the time, so the call
    // has to come after setMassProps.
    body.setGravity(rb.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
    // Forces asked for before the body existed are handed over once, to a newly made body. This
    // has to follow clearForces, which would wipe them.
    if (!existed) {
        if (rb.pendingForce_ != Vec3(0)) body.applyCentralForce(toBt(rb.pendingForce_));
        if (rb.pendingTorque_ != Vec3(0)) body.applyTorque(toBt(rb.pendingTorque_));
        rb.pendingForce_ = rb.pendingTorque_ = Vec3(0);
        if (rb.pendingSleep_ && !rb.isKinematic) body.forceActivationState(ISLAND_SLEEPING);
    }
    // The old compound goes only now: Bullet held it until the body left the world.
    // The swept capsule: as thick as the bounds' thinnest side, along their longest.
    {
        btVector3 lo(0, 0, 0), hi(0, 0, 0);
        if (compound->getNumChildShapes() > 0) {
            compound->recalculateLocalAabb();
            compound->getAabb(btTransform::getIdentity(), lo, hi);
        }
        // Bounds of 2 by 1 by 4 give a radius of 0.5, a half height of 4 / 2 - 0.5 = 1.5 and axis
        // 2. A body without shapes gets a radius of 0, and clampFastBodies passes over it.
        const btVector3 e = hi - lo;
        const int longest = e.maxAxis(), thinnest = e.minAxis();
        rb.sweepCentre_ = toVec((lo + hi) * 0.5f);
        rb.sweepRadius_ = std::max(0.0f, float(e[thinnest]) * 0.5f);
        rb.sweepHalfHeight_ = std::max(0.0f, float(e[longest]) * 0.5f - rb.sweepRadius_);
        rb.sweepAxis_ = longest;
    }
    rb.compound_ = std::move(compound);
    rb.childShapes_ = std::move(shapes);
    // These remember the fields the body was built from, for applyFieldChanges to compare. The
    // mass is stored as given and not as corrected, so a mass of 0 compares equal at the next step
    // and does not cause another rebuild and warning.
    rb.appliedMass_ = rb.mass;
    rb.appliedKinematic_ = rb.isKinematic;
    rb.appliedGravity_ = rb.useGravity;
    rb.appliedFreeze_ = rb.freezeRotation;
    rb.appliedCom_ = rb.centerOfMass;
    rb.writtenVersion_ = t.version();
    rb.hasPrevPose_ = false;
}

// Velocities are saved as pending, so a later rebuildBody, which then finds no body, starts from
// them. The body leaves the world first and is freed before the compound and child shapes it
// points to.
void PhysicsWorld::dropBody(Rigidbody& rb) {
    contacts_.structureChanged();
    rb.solver_.reset();
    if (rb.body_) {
        rb.pendingVelocity_ = toVec(rb.body_->getLinearVelocity());
        rb.pendingAngular_ = toVec(rb.body_->getAngularVelocity());
        world_->removeRigidBody(rb.body_.get());
    }
    rb.body_.reset();
    rb.compound_.reset();
    rb.childShapes_.clear();
    for (Collider* c : rb.children_)
        if (c) c->childIndex_ = -1;
    rb.children_.clear();
    rb.structureDirty_ = true;
}

// Bullet stores group and mask in the proxy it makes when an object is added, so a change means
// taking the object out and adding it again. If neither changed, the object stays where it is.
void PhysicsWorld::updateFilter(Collider& c) {
    contacts_.structureChanged();
    if (!c.object_) return;
    const int group = c.isTrigger ? kGroupTrigger : kGroupStatic;
    const int mask = c.isTrigger ? kMaskTrigger : kMaskStatic;
    if (group == c.group_ && mask == c.mask_) return;
    world_->removeCollisionObject(c.object_.get());
    world_->addCollisionObject(c.object_.get(), group, mask);
    c.group_ = group;
    c.mask_ = mask;
}

// Gives a collider that is not part of a compound its own collision object, after dropping the old
// one. If no shape can be made the collider is left without an object; shapeDirty_ is already
// cleared by then, so the failure alone does not cause another try.
void PhysicsWorld::buildStandalone(Collider& c) {
    contacts_.structureChanged();
    dropStandalone(c);
    c.shapeDirty_ = false;
    const Vec3 scale = c.transform().lossyScale();
    c.builtScale_ = scale;
    c.shape_ = c.createShape(scale, false);
    if (!c.shape_) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape_.get());
    obj->setUserPointer(&c);
    obj->setUserIndex(kKindCollider);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    // Triggers stay awake so a body resting inside one stays reported.
    obj->forceActivationState(c.isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    obj->setFriction(0.6f);
    const Quat rot = safeRotation(c.transform().rotation());
    obj->setWorldTransform(toBt(c.transform().position() + rot * (c.center * scale), rot));
    c.group_ = c.isTrigger ? kGroupTrigger : kGroupStatic;
    c.mask_ = c.isTrigger ? kMaskTrigger : kMaskStatic;
    world_->addCollisionObject(obj.get(), c.group_, c.mask_);
    c.object_ = std::move(obj);
    // standalone_ lets syncTransforms skip most slots cheaply. dropStandalone does not reset it,
    // so that loop also has to test object_.
    if (c.slot_ < colliders_.size() && colliders_[c.slot_] == &c) standalone_[c.slot_] = 1;
    c.seenVersion_ = c.transform().version();
}

void PhysicsWorld::dropStandalone(Collider& c) {
    contacts_.structureChanged();
    if (c.object_) world_->removeCollisionObject(c.object_.get());
    c.object_.reset();
    // The ray cache has to let go of the shape before it is freed, as a later shape could get the
    // same address. Shapes inside bodies need no such call: castMesh is used for an object whose
    // own shape is a mesh, and a body's own shape is a compound.
    if (c.shape_) impl_->meshRays.forget(c.shape_.get());
    c.shape_.reset();
}

// ---- stepping ---------------------------------------------------------------------------

void PhysicsWorld::applyFieldChanges(Rigidbody& rb) {
    // Mass, centre of mass and the kinematic switch affect the compound's layout, the inertia and
    // the way Bullet files the body, so they call for a full rebuild. Gravity and frozen rotation
    // can be set in place below.
    if (rb.isKinematic != rb.appliedKinematic_ || rb.mass != rb.appliedMass_ ||
        rb.centerOfMass != rb.appliedCom_) {
        rebuildBody(rb);
        return;
    }
    btRigidBody& body = *rb.body_;
    if (rb.useGravity != rb.appliedGravity_) {
        rb.appliedGravity_ = rb.useGravity;
        body.setGravity(rb.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
        body.activate();
    }
    if (rb.freezeRotation != rb.appliedFreeze_) {
        rb.appliedFreeze_ = rb.freezeRotation;
        body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        if (rb.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    }
}

namespace {
// Dividing by 1 + drag * dt, rather than multiplying by 1 - drag * dt, cannot turn the velocity
// round. A drag of 100 at a dt of 0.02 leaves a third of the speed, where the other form would
// give -1 times it.
void applyDrag(Rigidbody& rb, float dt, btRigidBody& body) {
    if (rb.drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1 + rb.drag * dt));
    if (rb.angularDrag > 0)
        body.setAngularVelocity(body.getAngularVelocity() / (1 + rb.angularDrag * dt));
}
}  // namespace

// Carries changes made on the components into Bullet before a step. Fields go first because they
// may rebuild the body, which also reads its pose. A transform's version tells a pose that
// writeBack stored from one that other code has set since.
void PhysicsWorld::syncTransforms(float dt) {
    // An awake body is drawn from where the step starts (see afterPhysics).
    const auto drawFrom = [](Rigidbody& rb, const Transform& t) {
        rb.drawFromPos_ = t.position();
        rb.drawFromRot_ = t.rotation();
        rb.drawBlend_ = true;
    };
    for (Rigidbody* rb : bodies_) {
        rb->drawBlend_ = false;
        if (!rb->body_) continue;
        if (!rb->fieldsApplied()) applyFieldChanges(*rb);
        btRigidBody& body = *rb->body_;
        Transform& t = *rb->pose_;
        // The pose is needed by kinematic bodies, teleports and wheel mounts only; a body
        // that the last step wrote back has nothing to read here.
        const bool moved = rb->isKinematic || t.version() != rb->writtenVersion_;
        if (!moved && rb->wheels_.empty()) {
            // A sleeping body gets no drag and keeps drawBlend_ false, so afterPhysics clears its
            // correction and it is drawn at its plain pose.
            if (!rb->isKinematic && body.isActive()) applyDrag(*rb, dt, body), drawFrom(*rb, t);
            continue;
        }
        const Quat rot = safeRotation(t.rotation());
        if (rb->isKinematic) {
            // Bullet derives the pushing velocity from the previous pose to this one.
            const btTransform pose = toBt(t.position() + rot * rb->centerOfMass, rot);
            // With no earlier pose both are set alike, which gives a velocity of zero for the
            // first step. Otherwise the body could push things with a speed taken from an
            // unrelated pose.
            if (!rb->hasPrevPose_) body.setInterpolationWorldTransform(pose);
            body.setWorldTransform(pose);
            rb->hasPrevPose_ = true;
            rb->writtenVersion_ = t.version();
        } else if (moved) {
            // Moved from code: a teleport. Stale pairs of the old place go with it.
            contacts_.structureChanged();
            const btTransform pose = toBt(t.position() + rot * rb->centerOfMass, rot);
            // Both poses are set so that Bullet reads no motion out of the jump. The velocities
            // are not touched, so a teleported body carries on at the speed it had.
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
            if (body.getBroadphaseHandle())
                world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                    body.getBroadphaseHandle(), world_->getDispatcher());
            world_->updateSingleAabb(&body);
            rb->writtenVersion_ = t.version();
        }
        // Wheel mounts in the body's frame, read while the hierarchy's poses are current.
        for (WheelCollider* w : rb->wheels_)
            w->localMount_ = glm::inverse(rot) * (w->transform().position() - t.position());
        if (!rb->isKinematic && body.isActive()) applyDrag(*rb, dt, body), drawFrom(*rb, t);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        if (!standalone_[i]) continue;  // (most colliders are parts of bodies)
        Collider* c = colliders_[i];
        if (!c || !c->object_) continue;
        Transform& t = c->transform();
        if (t.version() == c->seenVersion_) continue;
        c->seenVersion_ = t.version();
        const Vec3 scale = t.lossyScale();
        // A new scale needs a new shape, and buildStandalone sets the pose as well, so nothing is
        // left to do for this collider. After a mere move the bounds are refreshed by hand,
        // because the world does not update those of inactive objects.
        if (scale != c->builtScale_) {
            buildStandalone(*c);
            continue;
        }
        const Quat rot = safeRotation(t.rotation());
        c->object_->setWorldTransform(toBt(t.position() + rot * (c->center * scale), rot));
        world_->updateSingleAabb(c->object_.get());
    }
}

// Runs one step of dt; a zero, negative, NaN or infinite dt does nothing at all. sync comes before
// syncTransforms, which walks the bodies, children and wheels that it settles. writeBack comes
// before the delivery of contacts, so the transforms already show the end of the step by then.
void PhysicsWorld::physicsStep(Engine&, float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    sync();
    syncTransforms(dt);  // and where awake bodies are drawn from
    lastDt_ = dt;
    // One Bullet step of exactly dt: no interpolation, no accumulator of Bullet's own.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    writeBack();
    diffAndDeliver();
}

// Bullet calls this from inside stepSimulation, ahead of collision detection and integration, so
// what the wheels apply to a body counts in the same step.
void PhysicsWorld::runWheels(float dt) {
    contacts_.beginStep();
    // The wheels' rays share what the broadphase gathers around them (the trees stay put).
    beginRayBatch();
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_) continue;
        // The pose at the step's start, for the sweep of a fast body; most bodies are not
        // fast, so the basis is kept as it is and made a rotation only when needed.
        const btTransform& T = rb->body_->getWorldTransform();
        rb->stepStartPos_ = toVec(T.getOrigin());
        static_assert(sizeof(rb->stepStartBasis_) == sizeof(btMatrix3x3));
        // Copies Bullet's three rows of four floats as they lie in memory, which is why
        // clampFastBodies reads elements 0 to 2, 4 to 6 and 8 to 10 and skips the padding between
        // them.
        std::memcpy(rb->stepStartBasis_, &T.getBasis(), sizeof(btMatrix3x3));
        if (rb->solver_) rb->solver_->step(dt);
    }
    endRayBatch();
    // Awake now (the wheels wake what they drive over): these may collide in this step.
    for (Rigidbody* rb : bodies_)
        if (rb->body_ && rb->body_->isActive()) contacts_.markAwake(*rb->body_);
}

// Bullet sweeps only convex bodies, and ours are compounds: a body that moved further
// than its capsule's radius in this step sweeps the capsule from where it was, and stops
// at the first surface it would have passed into (its speed into it goes too). A car at
// 300 km/h moves 1.7 m a step, more than a ramp or a wall is thick.
void PhysicsWorld::clampFastBodies() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_ || rb->isKinematic || !(rb->sweepRadius_ > 0)) continue;
        btRigidBody& body = *rb->body_;
        if (!body.isActive()) continue;
        btTransform end = body.getWorldTransform();
        const float* m = rb->stepStartBasis_;
        const btTransform start(btMatrix3x3(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]),
                                btVector3(0, 0, 0));
        const Quat startRot = toQuat(start.getRotation());
        // The centre of the capsule is followed and not the body's origin. If the two lie apart, a
        // fast turn moves the centre too and counts towards the distance.
        const btVector3 from = toBt(rb->stepStartPos_ + startRot * rb->sweepCentre_);
        const btVector3 to = end.getOrigin() + end.getBasis() * toBt(rb->sweepCentre_);
        const btVector3 motion = to - from;
        // Compared as squares to save a root. With a radius of 0.5 a body that moved 0.4 m is left
        // to ordinary contacts, and one that moved 1.7 m is swept.
        if (motion.length2() <= btScalar(rb->sweepRadius_ * rb->sweepRadius_)) continue;
        // The capsule's axis is the body's; Bullet's capsules run along y, so turn it there.
        btQuaternion toAxis = btQuaternion::getIdentity();
        // A quarter turn about z lays the y axis along x, and one about x lays it along z. The
        // sign of the turn does not matter, as a capsule looks the same from both ends.
        if (rb->sweepAxis_ == 0) toAxis = btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI);
        if (rb->sweepAxis_ == 2) toAxis = btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI);
        btCapsuleShape capsule(rb->sweepRadius_, 2 * rb->sweepHalfHeight_);
        const btTransform a(toBt(startRot) * toAxis, from);
        const btTransform b(end.getRotation() * toAxis, to);
        FastBodyCallback cb(from, to, rb->root_);
        world_->convexSweepTest(&capsule, a, b, cb, 0.0f);
        // A hit right at the start means the capsule was as good as touching already. Stopping
        // there would pin the body to the spot, so such a hit is left to the ordinary contacts.
        if (!cb.hasHit() || !(cb.m_closestHitFraction > 1e-3f)) continue;
        const btScalar f = cb.m_closestHitFraction;
        // Takes back the part of the motion that came after the hit: for 1.7 m and a fraction of
        // 0.4 the body returns by 1.02 m. It keeps the rotation it has at the end of the step.
        end.setOrigin(end.getOrigin() - motion * (1 - f));
        body.setWorldTransform(end);
        body.setInterpolationWorldTransform(end);
        const btVector3 n = cb.m_hitNormalWorld.normalized();
        const btVector3 v = body.getLinearVelocity();
        // Negative means moving against the normal. With a normal of (-1, 0, 0) and a velocity of
        // (80, 0, 5), into is -80 and (0, 0, 5) remains, so the body can slide on along the wall.
        const btScalar into = v.dot(n);
        if (into < 0) body.setLinearVelocity(v - n * into);
    }
}

// Copies awake dynamic bodies back to their transforms. Kinematic bodies are skipped because there
// the transform is the source. The version is read after the write, and without storing it the
// next syncTransforms would take the new pose for a teleport.
void PhysicsWorld::writeBack() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_ || rb->isKinematic || !rb->body_->isActive()) continue;
        const btTransform& T = rb->body_->getWorldTransform();
        const Quat rot = toQuat(T.getRotation());
        Transform& t = rb->transform();
        t.setPositionAndRotation(toVec(T.getOrigin()) - rot * rb->centerOfMass, rot);
        rb->writtenVersion_ = t.version();
        if (rb->drawBlend_) {
            rb->drawToPos_ = t.position();
            rb->drawToRot_ = rot;
            rb->drawVersion_ = t.version();
        }
    }
}

// Every moving body is drawn between its last two physics states, by how far the frame is
// towards the next step: at 60 frames and 50 steps a second the drawn car moves the same
// distance every frame. The physics pose stays what everything else reads.
void PhysicsWorld::afterPhysics(Engine& engine) {
    const float a = float(engine.physicsRemainder());
    for (Rigidbody* rb : bodies_) {
        Transform& t = rb->transform();
        // A version other than the one writeBack stored means the transform was changed after the
        // step. Blending would then draw the body near its old place, so the correction is cleared
        // and the new pose shows at once.
        if (!rb->drawBlend_ || t.version() != rb->drawVersion_) {
            t.clearDrawCorrection();
            continue;
        }
        t.setDrawBlend(rb->drawFromPos_, rb->drawFromRot_, rb->drawToPos_, rb->drawToRot_, a);
    }
}

// ---- contacts and triggers ----------------------------------------------------------------

void PhysicsWorld::collectPairs() {
    contacts_.collect(*world_->getDispatcher());
}

void PhysicsWorld::diffAndDeliver() {
    contacts_.diffAndDeliver();
}

void PhysicsWorld::endPairsOf(Collider& c) {
    contacts_.endPairsOf(c);
}

// ---- casts --------------------------------------------------------------------------------

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, RaycastHit& hit,
                           const QueryFilter& filter) {
    // Components may have come or gone since the last step, so the structure is brought up to date
    // before the ray is cast. sync does not look for objects that merely moved; that waits for
    // syncTransforms in the next step.
    if (structureDirty_ || syncedFrame_ != engine_.time().frameCount) sync();
    // A ray of no length has no direction that Bullet could make unit length.
    if (from == to) return false;
    RayCallback cb(toBt(from), toBt(to), filter, false);
    if (rayShortcuts_) cb.meshes_ = &impl_->meshRays;
    world_->rayTest(cb.from_, cb.to_, cb);
    if (!cb.hasHit()) return false;
    hit = cb.best;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& from, const Vec3& to,
                                                 const QueryFilter& filter) {
    if (structureDirty_ || syncedFrame_ != engine_.time().frameCount) sync();
    if (from == to) return {};
    RayCallback cb(toBt(from), toBt(to), filter, true);
    if (rayShortcuts_) cb.meshes_ = &impl_->meshRays;
    world_->rayTest(cb.from_, cb.to_, cb);
    // Hits arrive in the order in which objects were tested, not by distance. The sort is stable,
    // so hits at equal distance stay in the order they were found.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    return std::move(cb.hits);
}

bool PhysicsWorld::sphereCast(const Vec3& from, const Vec3& to, float radius, RaycastHit& hit,
                              const QueryFilter& filter) {
    if (structureDirty_ || syncedFrame_ != engine_.time().frameCount) sync();
    if (!(radius > 0) || from == to) return false;
    btSphereShape sphere(radius);
    SweepHit s;
    const btTransform a = toBt(from, identityQuat()), b = toBt(to, identityQuat());
    // An up vector of zero makes the slope test compare 0 with -2, so no surface is refused for
    // its tilt.
    if (!sweep(sphere, a, b, filter, Vec3(0), -2.0f, s)) return false;
    hit.point = s.point;
    hit.normal = s.normal;
    // The fraction runs along the path of the sphere's centre: a hit at 0.25 of a 20 m cast is 5 m
    // away.
    hit.distance = glm::length(to - from) * s.fraction;
    hit.collider = s.collider;
    hit.rigidbody = s.collider->attachedRigidbody();
    hit.isTrigger = s.collider->isTrigger;
    return true;
}

bool PhysicsWorld::groundRay(const Vec3& from, const Vec3& to, const QueryFilter& filter,
                             const Vec3& up, float minUpDot, SweepHit& hit) {
    // Unlike raycast this does not sync, so the structure has to be up to date when it is called.
    // A surface steeper than minUpDot allows does not end the ray, and ground behind it can still
    // be found. On a miss hit is left as it was.
    RayCallback cb(toBt(from), toBt(to), filter, false);
    cb.upCheck_ = true;
    cb.up_ = toBt(up);
    cb.minUpDot_ = minUpDot;
    if (rayShortcuts_) cb.meshes_ = &impl_->meshRays;
    world_->rayTest(cb.from_, cb.to_, cb);
    if (!cb.hasHit()) return false;
    hit.fraction = cb.bestFraction;
    hit.point = cb.best.point;
    hit.normal = cb.best.normal;
    hit.collider = cb.best.collider;
    hit.object = cb.m_collisionObject;
    hit.triangle = cb.bestTriangle;
    return true;
}

void PhysicsWorld::beginRayBatch() {
    if (rayShortcuts_) impl_->broadphase.beginBatch();
}

void PhysicsWorld::endRayBatch() {
    // The batch is closed without asking rayShortcuts_, so switching that off after beginRayBatch
    // does not leave it open.
    impl_->broadphase.endBatch();
}

bool PhysicsWorld::sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                         const QueryFilter& filter, const Vec3& up, float minUpDot, SweepHit& hit) {
    // The last argument is the motion between the two origins, against which SweepCallback turns
    // its normals. There is no sync here either, and hit is written on success alone.
    SweepCallback cb(filter, toBt(up), minUpDot, to.getOrigin() - from.getOrigin());
    world_->convexSweepTest(&shape, from, to, cb, 0.0f);
    if (!cb.found) return false;
    hit = cb.hit;
    return true;
}

// ---- developer overlay ------------------------------------------------------------------

void PhysicsWorld::animate(Engine&) {
    if (DebugDraw::enabled()) drawOverlay();
}

void PhysicsWorld::drawOverlay() {
    const Color staticColor{0.3f, 0.8f, 0.3f, 1}, bodyColor{0.2f, 0.6f, 1.0f, 1},
        triggerColor{1.0f, 0.8f, 0.1f, 1};
    const Color contactColor{1, 0.2f, 0.2f, 1}, castColor{1, 1, 1, 1}, forceColor{1, 0.4f, 0.0f, 1};
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_ || !rb->compound_) continue;
        const btTransform& T = rb->body_->getWorldTransform();
        for (size_t i = 0; i < rb->children_.size(); ++i) {
            Collider* c = rb->children_[i];
            if (!c) continue;
            // Position i fits both lists because removeCollider leaves a null in children_ and
            // does not close the gap.
            const btTransform pose = T * rb->compound_->getChildTransform(int(i));
            c->drawOutline(toMat(pose), c->builtScale_, bodyColor);
        }
    }
    for (Collider* c : colliders_)
        if (c && c->object_)
            c->drawOutline(toMat(c->object_->getWorldTransform()), c->builtScale_,
                           c->isTrigger ? triggerColor : staticColor);
    contacts_.forEachPoint([&](const ContactPoint& p) {
        const float s = 0.05f;
        DebugDraw::line(p.point - Vec3(s, 0, 0), p.point + Vec3(s, 0, 0), contactColor);
        DebugDraw::line(p.point - Vec3(0, 0, s), p.point + Vec3(0, 0, s), contactColor);
        DebugDraw::ray(p.point, p.normal * 0.2f, contactColor);
    });
    for (WheelCollider* w : wheels_) {
        if (!w->body_) continue;
        DebugDraw::line(w->castFrom_, w->castTo_, castColor);
        if (w->grounded_) {
            const float g = std::max(glm::length(gravity_), 1e-3f);
            // Scales the line by the weight on the wheel: 400 kg at a gravity of 10 is 4000 N, and
            // that force draws 0.5 m. The lower bound on g avoids a division by zero when gravity
            // is off. Without a sprung mass the scale is 0.0001 m per newton, so 4000 N draws 0.4
            // m.
            const float scale = w->sprungMass > 0 ? 0.5f / (w->sprungMass * g) : 0.0001f;
            DebugDraw::ray(w->forcePoint_, w->hit_.normal * (w->hit_.force * scale), forceColor);
            DebugDraw::ray(w->hit_.point, w->hit_.forwardDir * 0.3f, Color{0.2f, 0.4f, 1, 1});
        }
        Vec3 pos;
        Quat rot;
        w->getWorldPose(pos, rot);
        DebugDraw::line(pos - rot * Vec3(0, w->radius, 0), pos + rot * Vec3(0, w->radius, 0),
                        castColor);
        DebugDraw::line(pos - rot * Vec3(0, 0, w->radius), pos + rot * Vec3(0, 0, w->radius),
                        castColor);
    }
}

// ---- facility -----------------------------------------------------------------------------

FD_FACILITY("physics", 20, [](Engine& engine, const Options&) {
    // The overlay follows the developerMode setting, and animate draws nothing while it is off.
    // The engine owns the world from here on, and PhysicsWorld::of looks it up by its type.
    DebugDraw::setEnabled(engine.config().developerMode);
    engine.addSystem(std::make_unique<PhysicsWorld>(engine));
    return true;
})

}  // namespace eng
