#pragma once
// WheelSolver: runs a Rigidbody's wheels at the start of every Bullet step, before
// Bullet adds gravity and integrates (internal to the physics facility; the world calls
// it from its pre-step tick). It casts each wheel, solves the suspensions and tyres of all
// wheels together as soft velocity constraints (sequential impulses), spins the wheels and
// applies the impulses to the body and to a dynamic ground. Main thread.
#include <LinearMath/btScalar.h>

namespace eng {

class PhysicsWorld;
class Rigidbody;

class WheelSolver {
  public:
    WheelSolver(PhysicsWorld& world, Rigidbody& body) : world_(world), body_(body) {}
    /// One step of `dt` seconds.
    void step(btScalar dt);

  private:
    PhysicsWorld& world_;
    Rigidbody& body_;
};

}  // namespace eng
