#pragma once
// LeanSolver: Bullet's sequential impulse solver with its iterations over contacts and
// friction written out: each row is solved inline by the same arithmetic as Bullet's scalar
// row solver, instead of through two calls per row (a member and a function pointer).
// Worlds with joints, a randomised order or another row solver take Bullet's own loop.
// Owned by PhysicsWorld. Main thread.
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <cstdint>

namespace eng {

class LeanSolver : public btSequentialImpulseConstraintSolver {
  public:
    /// Iterations that took the written-out loop (the rest took Bullet's).
    uint64_t leanIterations() const { return leanIterations_; }
    /// Bullet's own loop always (a twin world to compare against).
    void useBulletIterations(bool on) { bulletIterations_ = on; }

  protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifoldPtr, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& infoGlobal,
                                  btIDebugDraw* debugDrawer) override;

  private:
    // Bullet's scalar row solvers, the ones written in.
    const btSingleConstraintRowSolver scalarRow_ = getScalarConstraintRowSolverGeneric();
    const btSingleConstraintRowSolver scalarRowLowerLimit_ =
        getScalarConstraintRowSolverLowerLimit();
    bool bulletIterations_ = false;
    uint64_t leanIterations_ = 0;
};

}  // namespace eng
