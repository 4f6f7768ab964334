#pragma once
// Rigidbody: makes its object (and the colliders on it and below it, up to the next
// Rigidbody) one moving body of the physics world. Units: kg, metres, seconds, m/s, rad/s,
// newtons. The body's pose is written to the object's Transform after every physics step;
// moving the Transform from code teleports the body. A kinematic body follows its
// Transform (and pushes dynamic bodies) instead. The public fields may be changed at any
// time; they take effect at the next physics step. Main thread only.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace eng {

class Collider;
class PhysicsWorld;
class WheelCollider;
class WheelSolver;

enum class ForceMode {
    Force,           ///< newtons, over the step
    Acceleration,    ///< m/s², over the step, whatever the mass
    Impulse,         ///< N·s, at once
    VelocityChange,  ///< m/s, at once, whatever the mass
};

class Rigidbody : public Component {
  public:
    float mass = 1.0f;
    /// Linear drag, 1/s: velocity shrinks by 1 / (1 + drag·dt) per step.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    /// Keeps the body from turning (forces and contacts only move it).
    bool freezeRotation = false;
    /// Centre of mass in the object's rotated frame (metres from its origin, scale not
    /// applied). Changing it keeps the object where it is.
    Vec3 centerOfMass{0};

    Rigidbody();
    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// Radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    /// World position of the centre of mass.
    Vec3 worldCenterOfMass() const;
    /// Velocity of the body at a world point.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    /// Torque about the centre of mass, N·m (Impulse: N·m·s; the other modes alike).
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    /// Moves a kinematic body to a pose at the next step (it pushes what is in the way).
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    /// This body and `other` (and the bodies below `other`) pass through each other from
    /// the next physics step: a piece breaking off a car must not be knocked about by the
    /// car it left. Call it before the two touch; a pair already touching stays until it
    /// parts. The entry lapses when `other` is destroyed.
    void ignoreCollisionsWith(Rigidbody& other);
    bool ignoresCollisionsWith(const Rigidbody& other) const;

    /// The wheels on this body (WheelCollider components whose nearest body is this one).
    const std::vector<WheelCollider*>& wheels() const { return wheels_; }

  private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    friend class WheelSolver;
    void applyPending();

    // What every step reads or writes for every body, sleeping ones too, kept together
    // (the step walks all bodies several times).
    std::unique_ptr<btRigidBody> body_;
    Transform* pose_ = nullptr;      // our object's transform, once registered
    uint32_t writtenVersion_ = ~0u;  // Transform version after our last write
    // Values last given to Bullet, to notice field changes.
    float appliedMass_ = -1;
    bool appliedKinematic_ = false, appliedGravity_ = true, appliedFreeze_ = false;
    bool drawBlend_ = false;  // (see below)
    Vec3 appliedCom_{0};
    float sweepRadius_ = 0;  // (see below)
    std::vector<WheelCollider*> wheels_;
    std::unique_ptr<WheelSolver> solver_;
    Vec3 stepStartPos_{0};
    // Rows as Bullet lays them out (x, y, z and a pad); made a rotation when swept.
    alignas(16) float stepStartBasis_[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    /// Bullet's body has the fields as they are now (most steps, for every body).
    bool fieldsApplied() const {
        return isKinematic == appliedKinematic_ && mass == appliedMass_ &&
               centerOfMass == appliedCom_ && useGravity == appliedGravity_ &&
               freezeRotation == appliedFreeze_;
    }

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes_;
    std::vector<Collider*> children_;  // compound child i is children_[i]
    std::vector<Ref<Rigidbody>> ignored_;
    Rigidbody* root_ = this;  // outermost body of the hierarchy (no contacts within it)
    bool registered_ = false;
    bool structureDirty_ = true;
    // Kinematic target pose and the previous one (velocities for pushing).
    bool hasPrevPose_ = false;
    Vec3 prevPos_{0};
    Quat prevRot_{1, 0, 0, 0};
    // Continuous collision: a capsule inside the body's bounds (centre-of-mass frame,
    // along axis 0/1/2; its radius is above) swept from the pose at the start of a step
    // (above) when the body moves further than the capsule's radius in it.
    Vec3 sweepCentre_{0};
    float sweepHalfHeight_ = 0;
    int sweepAxis_ = 1;
    // The pose before and after the last physics step, for drawing between them (when
    // drawBlend_); the Transform version right after the step (moved from code since:
    // drawn where it is).
    uint32_t drawVersion_ = 0;
    Vec3 drawFromPos_{0}, drawToPos_{0};
    Quat drawFromRot_{1, 0, 0, 0}, drawToRot_{1, 0, 0, 0};
    // Before the body exists.
    Vec3 pendingVelocity_{0}, pendingAngular_{0};
    Vec3 pendingForce_{0}, pendingTorque_{0};
    bool pendingSleep_ = false;
};

}  // namespace eng
