#pragma once
// LeanDynamicsWorld: Bullet's discrete dynamics world with its per-step bookkeeping made
// lean, step for step the same numbers and the same states as Bullet's own passes:
// - the prediction of every body's next pose, which only awake bodies need, and again for
//   predictive contacts, which only bodies with a continuous-collision threshold make;
// - the sleep pass, which asks a sleeping body six questions to keep it asleep;
// - the island pass (which bodies rest together, which fall asleep, which manifolds go to
//   the solver, in which order), which Bullet walks in full every step, sorting every body
//   and every manifold again although the scene rarely changes between two steps;
// - the narrow phase's walk over the overlapping pairs, where a pair of two resting objects
//   (a sleeping prop on the road) costs Bullet three calls to find there is nothing to do.
// Owned by PhysicsWorld. Main thread.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace eng {

class LeanDynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// Times the lean island pass stood in for Bullet's (the rest took Bullet's own).
    uint64_t leanIslandPasses() const { return leanPasses_; }
    /// Bullet's own passes instead of the lean ones (a twin world to compare against).
    void useBulletPasses(bool on) { bulletPasses_ = on; }

  protected:
    void performDiscreteCollisionDetection() override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;

  private:
    struct Element {
        int id;     // the island: the root of the body's set
        int index;  // the body's place in the collision object array
    };
    struct Island {
        int id, start, end;  // its bodies are sorted_[start, end)
        bool awake;          // some body is awake once the island pass is done
    };
    bool leanApplies() const;
    btCollisionDispatcher* leanDispatcher();
    int find(int x);
    void unite(int p, int q);
    void sortElements();
    void buildIslands();
    void processIslands(btContactSolverInfo& info);

    bool lean_ = false;  // this step's islands are ours
    bool bulletPasses_ = false;
    // The dispatcher and pair cache last checked to be Bullet's own classes, and whether.
    const void* checkedDispatcher_ = nullptr;
    const void* checkedPairs_ = nullptr;
    bool ownDispatch_ = false;
    uint64_t leanPasses_ = 0;
    btAlignedObjectArray<Element> elements_;
    // The elements before and after the last sort by island: the same input sorts the
    // same way, so it is sorted only when it differs.
    std::vector<Element> sortedFrom_, sorted_;
    std::vector<Island> islands_;
    // A body's activation changed after its island was made (a kinematic body woke what it
    // touches): the islands' awake flags are read from their bodies again.
    bool woken_ = false;
    btAlignedObjectArray<btPersistentManifold*> islandManifolds_;
    std::vector<btPersistentManifold*> manifoldsFrom_, manifoldsTo_;
    std::vector<int> manifoldIslandsFrom_;
    btAlignedObjectArray<btCollisionObject*> batchBodies_;
    btAlignedObjectArray<btPersistentManifold*> batchManifolds_;
};

}  // namespace eng
