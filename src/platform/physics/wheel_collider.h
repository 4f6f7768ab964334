#pragma once
// WheelCollider: a suspended wheel of a Rigidbody (the nearest one above it), simulated by
// our own tyre model every physics step. The wheel's object is the suspension mount; the
// suspension runs along the body's down axis. Units: metres, kg, N·m, degrees for the
// steer angle, rpm for `rpm`, N/m and N·s/m for the spring.
//
// Suspension: compression x runs from 0 (fully extended, wheel centre suspensionDistance
// below the mount) to suspensionDistance (fully compressed, centre at the mount). The
// force along the body's up axis is sprungMass·g + spring·(x − targetPosition·distance)
// + damper·(dx/dt), never pulling, so a wheel carrying its sprung mass rests at
// targetPosition (0 extended .. 1 compressed). A hard stop holds full compression.
//
// Slip signs: forwardSlip > 0 when the tyre spins faster than the ground passes under it
// (driving, wheel spin), < 0 when it spins slower (braking, locking); it is
// (ω·r − v) / max(|v|, |ω·r|, 1 m/s). sidewaysSlip > 0 when the tyre slides towards the
// body's right; it is atan(v_side / (|v_forward| + 1 m/s)) in radians. rpm > 0 rolling
// forward. A positive steer angle turns the wheel to the right.
//
// Friction: the tyre grips (holds its slip at zero) up to extremumValue × load ×
// stiffness; once its slip passes extremumSlip it slides with the curve's value at the
// slip (down to asymptoteValue at asymptoteSlip and beyond) × load × stiffness. Forward
// and sideways share one friction ellipse. Fields may change every step. Main thread.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {

class Collider;
class Rigidbody;
class WheelSolver;

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    /// Factor on the whole curve; 0 removes the friction.
    float stiffness = 1.0f;

    /// The curve's value at |slip| (stiffness not applied): a cubic rise to the extremum
    /// with zero slope there, a cubic fall to the asymptote, flat beyond.
    float evaluate(float slip) const;
};
REFLECT_RECORD(WheelFrictionCurve, extremumSlip, extremumValue, asymptoteSlip, asymptoteValue,
               stiffness)

struct JointSpring {
    float spring = 35000.0f;      ///< N/m
    float damper = 4500.0f;       ///< N·s/m
    float targetPosition = 0.5f;  ///< 0 fully extended .. 1 fully compressed
};
REFLECT_RECORD(JointSpring, spring, damper, targetPosition)

struct WheelHit {
    Collider* collider = nullptr;  ///< what the tyre stands on (valid this frame)
    Vec3 point{0};                 ///< contact point, world
    Vec3 normal{0, 1, 0};          ///< ground normal, world
    Vec3 forwardDir{0, 0, 1};      ///< tyre's rolling direction on the ground
    Vec3 sidewaysDir{1, 0, 0};     ///< tyre's right on the ground
    float force = 0;               ///< suspension force, N
    float forwardSlip = 0;
    float sidewaysSlip = 0;
};

class WheelCollider : public Component {
  public:
    float mass = 20.0f;               ///< kg; the spin inertia is mass·radius²/2
    float radius = 0.5f;              ///< m; may change every frame
    float wheelDampingRate = 0.25f;   ///< N·m·s of spin damping
    float suspensionDistance = 0.3f;  ///< m of travel
    /// Where the wheel's forces act: metres above the wheel's lowest point with the wheel
    /// at the mount (mount − radius), along the suspension.
    float forceAppPointDistance = 0.0f;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0;  ///< N·m; > 0 drives forward
    float brakeTorque = 0;  ///< N·m, ≥ 0
    float steerAngle = 0;   ///< degrees; > 0 turns right
    /// Mass the suspension carries, kg; recomputed every step from the body's mass and
    /// its wheels' positions (the split balances at the centre of mass).
    float sprungMass = 0;

    ~WheelCollider() override;
    void onEnable() override;
    void onDisable() override;

    /// Spin, revolutions per minute.
    float rpm() const;
    /// Sets the spin, for a car placed on the road already moving.
    void setRpm(float rpm);
    bool isGrounded() const { return grounded_; }
    bool getGroundHit(WheelHit& hit) const;
    /// Wheel centre on the suspension and rotation (body × steer × spin) for the model.
    void getWorldPose(Vec3& pos, Quat& rot) const;
    /// The body the wheel belongs to, or null.
    Rigidbody* attachedRigidbody() const { return body_; }
    /// Current compression, metres (0 extended).
    float compression() const { return compression_; }

  private:
    friend class PhysicsWorld;
    friend class WheelSolver;
    Rigidbody* body_ = nullptr;
    bool registered_ = false;
    bool grounded_ = false;
    float omega_ = 0;      // spin, rad/s
    float spinAngle_ = 0;  // degrees
    float compression_ = 0;
    Vec3 localMount_{0};  // mount in the body object's rotated frame
    WheelHit hit_;
    Ref<Collider> hitCollider_;
    bool sliding_ = false;  // forward tyre past its extremum
    bool slidingSide_ = false;
    // Developer overlay: the last cast and force.
    Vec3 castFrom_{0}, castTo_{0}, forcePoint_{0};
};

}  // namespace eng
