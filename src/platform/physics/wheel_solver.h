#pragma once
// WheelSolver: the per-body action that runs a Rigidbody's wheels inside every Bullet
// step (internal to the physics facility). It casts each wheel, solves the suspensions and
// tyres of all wheels together as soft velocity constraints (sequential impulses), spins
// the wheels and applies the impulses to the body and to a dynamic ground. Main thread.
#include <BulletDynamics/Dynamics/btActionInterface.h>

namespace eng {

class PhysicsWorld;
class Rigidbody;

class WheelSolver : public btActionInterface {
public:
    WheelSolver(PhysicsWorld& world, Rigidbody& body) : world_(world), body_(body) {}
    void updateAction(btCollisionWorld* world, btScalar dt) override;
    void debugDraw(btIDebugDraw*) override {}

private:
    PhysicsWorld& world_;
    Rigidbody& body_;
};

}  // namespace eng
