/*
 * Holds the wheel's tyre curve and turns its simulated state into what game code reads.
 * WheelSolver::step writes spin, compression and ground hit each step, and calls `evaluate` for a
 * tyre past its extremum; the getters here convert the latest values.
 */
#include "platform/physics/wheel_collider.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {

REFLECT_FIELDS(WheelCollider, mass, radius, wheelDampingRate, suspensionDistance,
               forceAppPointDistance, suspensionSpring, forwardFriction, sidewaysFriction,
               motorTorque, brakeTorque, steerAngle, sprungMass)

namespace {
// Cubic ease between two values over [0, 1] with zero slope at both ends.
float smooth(float a, float b, float t) {
    t = clamp01(t);
    return a + (b - a) * t * t * (3 - 2 * t);
}
}  // namespace

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::abs(slip);
    if (!std::isfinite(s)) return asymptoteValue;
    // Without a rising part there is no slope to divide by, so any slip short of the asymptote
    // gets the full extremum.
    if (extremumSlip <= 0)
        return s <= 0 ? 0 : (s >= asymptoteSlip ? asymptoteValue : extremumValue);
    if (s <= extremumSlip) {
        // Rises from 0 with the slope of a straight line to the extremum, flattening there.
        const float t = s / extremumSlip;
        return extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    // The second test also keeps the division below from a zero or negative span.
    if (s >= asymptoteSlip || asymptoteSlip <= extremumSlip) return asymptoteValue;
    // With the default curve, slip 0.6 is halfway from 0.4 to 0.8 and gives 0.75.
    return smooth(extremumValue, asymptoteValue,
                  (s - extremumSlip) / (asymptoteSlip - extremumSlip));
}

WheelCollider::~WheelCollider() {
    // Goes through the current engine, which may be null by now.
    if (registered_)
        if (Engine* e = Engine::current())
            if (PhysicsWorld* w = PhysicsWorld::of(*e)) w->removeWheel(*this);
}

void WheelCollider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->addWheel(*this);
}

void WheelCollider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->removeWheel(*this);
}

float WheelCollider::rpm() const {
    return omega_ * 60.0f / 6.2831853f;
}

void WheelCollider::setRpm(float rpm) {
    omega_ = std::isfinite(rpm) ? rpm * 6.2831853f / 60.0f : 0.0f;
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    // The tracked reference supplies the collider; if it is gone the result is false, though `hit`
    // has already been overwritten.
    hit.collider = hitCollider_.get();
    return hit.collider != nullptr;
}

void WheelCollider::getWorldPose(Vec3& pos, Quat& rot) const {
    const Transform& self = transform();
    const Quat bodyRot = body_ ? body_->transform().rotation() : self.rotation();
    const Vec3 up = bodyRot * kUp;
    const float travel = std::max(suspensionDistance, 0.0f);
    const float x = grounded_ ? compression_ : 0.0f;
    // With 0.3 m of travel and 0.1 m of compression the centre sits 0.2 m below the mount; an
    // airborne wheel hangs fully extended.
    pos = self.position() - up * (travel - x);
    // Applied right to left: spin about the axle first, then steering, then the body, so the axle
    // turns with the steering.
    rot = bodyRot * angleAxis(steerAngle, kUp) * angleAxis(spinAngle_, kRight);
}

}  // namespace eng
