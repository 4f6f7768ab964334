/*
 * Gives game code one way to push, spin and query a body whether or not Bullet's body exists yet.
 * While `body_` is null, setters and force calls collect in the pending fields and getters read
 * those back; once it exists, calls go straight to Bullet, which works relative to the centre of
 * mass, so world points are converted first. Non-finite vectors are dropped before they reach
 * either side. Enabling and disabling hand the object to the PhysicsWorld and take it back.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/wheel_solver.h"

namespace eng {

REFLECT_FIELDS(Rigidbody, mass, drag, angularDrag, useGravity, isKinematic, freezeRotation,
               centerOfMass)

Rigidbody::Rigidbody() = default;

void Rigidbody::ignoreCollisionsWith(Rigidbody& other) {
    // The test keeps repeated calls from growing the list.
    if (!ignoresCollisionsWith(other)) ignored_.emplace_back(&other);
}

// Searches only this body's list, so asking the other way round can give a different answer. A
// match is `other` itself or the outermost body of its hierarchy: an entry for a car also covers a
// trailer body below it. Entries whose body is gone read as null and are skipped.
bool Rigidbody::ignoresCollisionsWith(const Rigidbody& other) const {
    for (const Ref<Rigidbody>& r : ignored_)
        if (r && (r.get() == &other || r.get() == other.root_)) return true;
    return false;
}

Rigidbody::~Rigidbody() {
    if (registered_ && world_) world_->removeRigidbody(*this);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->addRigidbody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeRigidbody(*this);
}

Vec3 Rigidbody::velocity() const {
    return body_ ? toVec(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    // One test for three components: a NaN or infinity in any of them makes the sum non-finite.
    if (!std::isfinite(v.x + v.y + v.z)) return;
    if (!body_) {
        pendingVelocity_ = v;
        return;
    }
    if (isKinematic) return;
    body_->setLinearVelocity(toBt(v));
    // Setting zero leaves a sleeping body asleep, so code that stops a body every frame does not
    // keep it awake.
    if (v != Vec3(0)) body_->activate();
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? toVec(body_->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (!std::isfinite(w.x + w.y + w.z)) return;
    if (!body_) {
        pendingAngular_ = w;
        return;
    }
    if (isKinematic || freezeRotation) return;
    body_->setAngularVelocity(toBt(w));
    if (w != Vec3(0)) body_->activate();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (body_) return toVec(body_->getCenterOfMassPosition());
    // Rotation only, no scale: an unrotated object at height 5 with scale 2 and a centre 1 m up
    // gives 6, not 7.
    return transform().position() + transform().rotation() * centerOfMass;
}

Vec3 Rigidbody::pointVelocity(const Vec3& p) const {
    if (!body_) return pendingVelocity_;
    // Bullet wants the offset from the centre of mass and adds spin × offset: 2 rad/s about y, 3 m
    // out along x, adds −6 m/s along z.
    return toVec(body_->getVelocityInLocalPoint(toBt(p) - body_->getCenterOfMassPosition()));
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    if (!std::isfinite(f.x + f.y + f.z) || isKinematic) return;
    // A mass of zero or less counts as 1, which keeps the division below defined.
    const float m = mass > 0 ? mass : 1;
    if (!body_) {
        // Forces are summed until there is a step to act over, while impulses become velocity at
        // once: 10 N·s on 2 kg adds 5 m/s.
        switch (mode) {
            case ForceMode::Force:
                pendingForce_ += f;
                break;
            case ForceMode::Acceleration:
                pendingForce_ += f * m;
                break;
            case ForceMode::Impulse:
                pendingVelocity_ += f / m;
                break;
            case ForceMode::VelocityChange:
                pendingVelocity_ += f;
                break;
        }
        return;
    }
    // Bullet does not integrate a sleeping body, so it must be awake for the push to move it.
    body_->activate();
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(toBt(f));
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(toBt(f * m));
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(toBt(f));
            break;
        case ForceMode::VelocityChange:
            // Bullet divides by the mass again: 3 m/s on 1000 kg goes in as 3000 N·s and comes out
            // as 3 m/s.
            body_->applyCentralImpulse(toBt(f * m));
            break;
    }
}

void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) {
    addForce(transform().rotation() * f, mode);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    if (!std::isfinite(t.x + t.y + t.z) || isKinematic || freezeRotation) return;
    if (!body_) {
        if (mode == ForceMode::Force) pendingTorque_ += t;
        return;
    }
    body_->activate();
    // Acceleration and VelocityChange ignore the inertia: scale by it about each axis.
    const btVector3 tb = toBt(t);
    const btMatrix3x3& invI = body_->getInvInertiaTensorWorld();
    // Inverting the inverse inertia gives the world inertia, which Bullet's own multiplication
    // then cancels: with inertia 2, an acceleration of 3 goes in as a torque of 6. It runs only
    // for the two modes that need it.
    auto inertiaTimes = [&](const btVector3& a) { return invI.inverse() * a; };
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(tb);
            break;
        case ForceMode::Acceleration:
            body_->applyTorque(inertiaTimes(tb));
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(tb);
            break;
        case ForceMode::VelocityChange:
            body_->applyTorqueImpulse(inertiaTimes(tb));
            break;
    }
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    if (!std::isfinite(f.x + f.y + f.z) || !std::isfinite(p.x + p.y + p.z) || isKinematic) return;
    if (!body_) {
        addForce(f, mode);
        return;
    }
    const float m = mass > 0 ? mass : 1;
    // The lever arm from the centre of mass; Bullet adds the torque r × f itself, so 10 N upwards
    // at 2 m along x also turns the body with 20 N·m about z.
    const btVector3 r = toBt(p) - body_->getCenterOfMassPosition();
    body_->activate();
    switch (mode) {
        case ForceMode::Force:
            body_->applyForce(toBt(f), r);
            break;
        case ForceMode::Acceleration:
            body_->applyForce(toBt(f * m), r);
            break;
        case ForceMode::Impulse:
            body_->applyImpulse(toBt(f), r);
            break;
        case ForceMode::VelocityChange:
            body_->applyImpulse(toBt(f * m), r);
            break;
    }
}

bool Rigidbody::isSleeping() const {
    if (!body_) return pendingSleep_;
    // A body that Bullet merely considers ready for sleep still counts as awake.
    return body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::sleep() {
    if (!body_) {
        pendingSleep_ = true;
        return;
    }
    if (isKinematic) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // The forced variant also overrides a state that disables deactivation, which the plain setter
    // would leave alone.
    body_->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    pendingSleep_ = false;
    // `true` wakes the body even if Bullet's flags still mark it kinematic after `isKinematic` was
    // just cleared.
    if (body_ && !isKinematic) body_->activate(true);
}

void Rigidbody::movePosition(const Vec3& p) {
    transform().setPosition(p);
}
void Rigidbody::moveRotation(const Quat& q) {
    transform().setRotation(q);
}

}  // namespace eng
