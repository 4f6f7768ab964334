#include "platform/physics/lean_dynamics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <cstring>
#include <typeinfo>

namespace eng {

// Each step Bullet predicts the next pose of every body into its interpolation transform,
// sleeping ones too, after damping its velocity. Our bodies have no Bullet damping (drag
// is ours), so the damping multiplies by exactly 1; and a sleeping body's prediction is
// read by nobody: the bounds update, the solver and the integration only take awake
// bodies, and a body woken later in the step is integrated (which writes its prediction
// afresh) before anything reads it. So only awake bodies are predicted, and only damped
// ones damped: the same numbers, without the work.
void LeanDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0)
            body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

// Bullet predicts every awake body's pose once more for its predictive contacts, and keeps
// the prediction only for a body with a continuous-collision threshold that moves further
// than it; ours have none. A body without one only gets its hit fraction reset, as Bullet
// does; one with one takes Bullet's own pass, in the same order.
void LeanDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    if (bulletPasses_) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    if (m_predictiveManifolds.size() > 0) releasePredictiveContacts();
    const bool continuous = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (continuous && body->getCcdSquareMotionThreshold() != btScalar(0.))
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
        else
            body->setHitFraction(1.f);
    }
}

// Bullet's sleep pass. A dynamic body asleep, while bodies may sleep at all, stays asleep
// with its velocities set to zero again (Bullet asks it six questions to get there); every
// other body goes through Bullet's rule, copied as it stands.
void LeanDynamicsWorld::updateActivationState(btScalar timeStep) {
    if (bulletPasses_) {
        btDiscreteDynamicsWorld::updateActivationState(timeStep);
        return;
    }
    const bool maySleep = !gDisableDeactivation && gDeactivationTime != btScalar(0.);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body) continue;
        if (maySleep && body->getActivationState() == ISLAND_SLEEPING &&
            !body->isStaticOrKinematicObject()) {
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setLinearVelocity(btVector3(0, 0, 0));
            continue;
        }
        body->updateDeactivation(timeStep);
        if (body->wantsSleeping()) {
            if (body->isStaticOrKinematicObject()) {
                body->setActivationState(ISLAND_SLEEPING);
            } else {
                if (body->getActivationState() == ACTIVE_TAG)
                    body->setActivationState(WANTS_DEACTIVATION);
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0, 0, 0));
                    body->setLinearVelocity(btVector3(0, 0, 0));
                }
            }
        } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

// ---- the narrow phase's walk ---------------------------------------------------------------
//
// Bullet hands every overlapping pair to the dispatcher's near callback, which asks the
// dispatcher whether the pair needs a collision: not when neither side is active. A prop
// asleep on the road is such a pair every step. When the dispatcher, its near callback and
// the pair cache are Bullet's own, that first question is asked here, without the calls; the
// pairs go to the near callback in the same order, and it does the rest as before.

btCollisionDispatcher* LeanDynamicsWorld::leanDispatcher() {
    if (bulletPasses_ || getDispatchInfo().m_deterministicOverlappingPairs) return nullptr;
    btDispatcher* dispatcher = getDispatcher();
    btOverlappingPairCache* pairs = m_broadphasePairCache->getOverlappingPairCache();
    if (!dispatcher || !pairs) return nullptr;
    if (dispatcher != checkedDispatcher_ || pairs != checkedPairs_) {
        checkedDispatcher_ = dispatcher;
        checkedPairs_ = pairs;
        ownDispatch_ = typeid(*dispatcher) == typeid(btCollisionDispatcher) &&
                       typeid(*pairs) == typeid(btHashedOverlappingPairCache);
    }
    if (!ownDispatch_) return nullptr;
    auto* own = static_cast<btCollisionDispatcher*>(dispatcher);
    return own->getNearCallback() == &btCollisionDispatcher::defaultNearCallback ? own : nullptr;
}

void LeanDynamicsWorld::performDiscreteCollisionDetection() {
    btCollisionDispatcher* dispatcher = leanDispatcher();
    if (!dispatcher) {
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        return;
    }
    updateAabbs();
    computeOverlappingPairs();
    const btDispatcherInfo& info = getDispatchInfo();
    btNearCallback nearCallback = dispatcher->getNearCallback();
    // (The cache's own walk reads the array's size afresh every pair; so does this one.)
    btBroadphasePairArray& pairs = m_broadphasePairCache->getOverlappingPairCache()
                                       ->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); i++) {
        btBroadphasePair& pair = pairs[i];
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!a->isActive() && !b->isActive()) continue;
        nearCallback(pair, *dispatcher, info);
    }
}

// ---- the island pass ----------------------------------------------------------------------
//
// Bullet's pass, operation for operation: the moving bodies are numbered in the order of
// the collision object array, every overlapping pair of two bodies that merge islands
// unites their sets (the union-find with path halving, the root of the second set
// becoming the root), the bodies are sorted by island with Bullet's own quicksort, an
// island with no body awake (active or never deactivating) falls asleep and the sleeping
// bodies of one that has one start to wake, and the manifolds with an awake side that need
// a response go to the solver sorted by island, in batches of Bullet's minimum batch size.
// What is not Bullet's: a sort whose input is the last step's is not run again (the same
// input sorts to the same output), and the bodies of a sleeping island are not gathered
// (only to be dropped). Worlds that use what this pass does not do (joints, predictive
// contacts, unsplit islands, the deterministic pair order, no batching) take Bullet's.

bool LeanDynamicsWorld::leanApplies() const {
    return !bulletPasses_ && m_constraints.size() == 0 && m_predictiveManifolds.size() == 0 &&
           m_islandManager->getSplitIslands() &&
           !getDispatchInfo().m_deterministicOverlappingPairs &&
           getSolverInfo().m_minimumSolverBatchSize > 1;
}

int LeanDynamicsWorld::find(int x) {
    while (x != elements_[x].id) {
        const Element* parent = &elements_[elements_[x].id];
        elements_[x].id = parent->id;
        x = parent->id;
    }
    return x;
}

void LeanDynamicsWorld::unite(int p, int q) {
    const int i = find(p), j = find(q);
    if (i != j) elements_[i].id = j;
}

void LeanDynamicsWorld::calculateSimulationIslands() {
    lean_ = leanApplies();
    if (!lean_) {
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        return;
    }
    ++leanPasses_;
    btCollisionObjectArray& objects = getCollisionObjectArray();
    const int n = objects.size();
    // Every moving body is numbered and starts as a set of its own; its element keeps its
    // place in the object array. Static and kinematic objects are in no island (their tag
    // and companion id are read by nobody before the pass ends, so they get their last
    // values at once).
    elements_.resize(n);
    int index = 0;
    for (int i = 0; i < n; i++) {
        btCollisionObject* o = objects[i];
        if (!o->isStaticOrKinematicObject()) {
            elements_[index] = Element{index, i};
            o->setIslandTag(index++);
            o->setCompanionId(-1);
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
        o->setHitFraction(btScalar(1.));
    }
    elements_.resize(index);
    btOverlappingPairCache* pairs = getPairCache();
    const int pairCount = pairs->getNumOverlappingPairs();
    if (pairCount > 0) {
        const btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
        for (int i = 0; i < pairCount; i++) {
            auto* o0 = static_cast<btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
            if (o0 && o0->mergesSimulationIslands() && o1 && o1->mergesSimulationIslands())
                unite(o0->getIslandTag(), o1->getIslandTag());
        }
    }
    // Each body takes its root as its island, and its element points at the root straight
    // away (the roots stay what they are, so later finds give the same islands); the sort
    // by island needs no finds of its own then.
    for (int k = 0; k < index; k++) {
        const int root = find(k);
        elements_[k].id = root;
        objects[elements_[k].index]->setIslandTag(root);
    }
}

namespace {
struct ByIsland {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        return a.id < b.id;
    }
};

int islandOf(const btPersistentManifold* m) {
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    return a->getIslandTag() >= 0 ? a->getIslandTag() : b->getIslandTag();
}

struct ManifoldByIsland {
    bool operator()(const btPersistentManifold* a, const btPersistentManifold* b) const {
        return islandOf(a) < islandOf(b);
    }
};

template <class T>
bool sameAs(const btAlignedObjectArray<T>& a, const std::vector<T>& b) {
    if (size_t(a.size()) != b.size()) return false;
    for (int i = 0; i < a.size(); i++)
        if (a[i] != b[size_t(i)]) return false;
    return true;
}
}  // namespace

// The bodies sorted by island into sorted_: as the last step's when the input is. (Every
// element points at its root already.)
void LeanDynamicsWorld::sortElements() {
    const int n = elements_.size();
    static_assert(sizeof(Element) == 2 * sizeof(int), "an element's bytes are its two fields");
    if (size_t(n) == sortedFrom_.size() &&
        (n == 0 || std::memcmp(&elements_[0], sortedFrom_.data(), size_t(n) * sizeof(Element)) == 0))
        return;
    sortedFrom_.resize(size_t(n));
    for (int i = 0; i < n; i++)
        sortedFrom_[size_t(i)] = elements_[i];
    elements_.quickSort(ByIsland());
    sorted_.resize(size_t(n));
    for (int i = 0; i < n; i++)
        sorted_[size_t(i)] = elements_[i];
}

void LeanDynamicsWorld::buildIslands() {
    btCollisionObjectArray& objects = getCollisionObjectArray();
    islandManifolds_.resize(0);
    sortElements();
    const Element* sorted = sorted_.data();
    const int n = int(sorted_.size());
    islands_.clear();
    woken_ = false;
    islands_.reserve(size_t(n));
    for (int start = 0, end = 0; start < n; start = end) {
        // One walk finds the island's end and whether a body of it is awake (active or never
        // deactivating); the second sets their states.
        const int island = sorted[start].id;
        if (start + 1 == n || sorted[start + 1].id != island) {
            // A body alone in its island (most are): the same two walks, over one body.
            btCollisionObject* o = objects[sorted[start].index];
            end = start + 1;
            const int state = o->getActivationState();
            bool awake = false;
            if (o->getIslandTag() != island)
                woken_ = true;  // (never so, as below)
            else if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION)
                awake = true;  // and so not sleeping: nothing to wake
            else if (state != ISLAND_SLEEPING)
                o->setActivationState(ISLAND_SLEEPING);
            islands_.push_back({island, start, end, awake});
            continue;
        }
        bool allSleeping = true;
        end = start;
        do {
            const btCollisionObject* o = objects[sorted[end].index];
            const int state = o->getActivationState();
            if (o->getIslandTag() == island &&
                (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION))
                allSleeping = false;
            end++;
        } while (end < n && sorted[end].id == island);
        for (int k = start; k < end; k++) {
            btCollisionObject* o = objects[sorted[k].index];
            if (o->getIslandTag() != island) {
                woken_ = true;  // (never so: every body's tag is its island) ask each body
                continue;
            }
            const int state = o->getActivationState();
            if (allSleeping) {
                // (A body asleep already stays so: the same state.)
                if (state != ISLAND_SLEEPING) o->setActivationState(ISLAND_SLEEPING);
            } else if (state == ISLAND_SLEEPING) {
                o->setActivationState(WANTS_DEACTIVATION);
                o->setDeactivationTime(0.f);
            }
        }
        // An island with a body active or never deactivating keeps it so; one with none
        // has only sleeping or unsimulated bodies now: none is active.
        islands_.push_back({island, start, end, !allSleeping});
    }
    btDispatcher* dispatcher = getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    btPersistentManifold* const* list = manifolds > 0 ? dispatcher->getInternalManifoldPointer()
                                                      : nullptr;
    for (int i = 0; i < manifolds; i++) {
        btPersistentManifold* m = list[i];
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if ((o0 && o0->getActivationState() != ISLAND_SLEEPING) ||
            (o1 && o1->getActivationState() != ISLAND_SLEEPING)) {
            // Kinematic bodies do not merge islands but wake what they touch.
            if (o0->isKinematicObject() && o0->getActivationState() != ISLAND_SLEEPING) {
                if (o0->hasContactResponse()) o1->activate(), woken_ = true;
            }
            if (o1->isKinematicObject() && o1->getActivationState() != ISLAND_SLEEPING) {
                if (o1->hasContactResponse()) o0->activate(), woken_ = true;
            }
            if (dispatcher->needsResponse(o0, o1)) islandManifolds_.push_back(m);
        }
    }
}

void LeanDynamicsWorld::processIslands(btContactSolverInfo& info) {
    btCollisionObjectArray& objects = getCollisionObjectArray();
    btDispatcher* dispatcher = getDispatcher();
    btIDebugDraw* drawer = getDebugDrawer();
    const int manifolds = islandManifolds_.size();
    {
        bool same = sameAs(islandManifolds_, manifoldsFrom_) &&
                    manifoldIslandsFrom_.size() == size_t(manifolds);
        for (int i = 0; same && i < manifolds; i++)
            same = islandOf(islandManifolds_[i]) == manifoldIslandsFrom_[size_t(i)];
        if (same) {
            for (int i = 0; i < manifolds; i++)
                islandManifolds_[i] = manifoldsTo_[size_t(i)];
        } else {
            manifoldsFrom_.assign(manifolds > 0 ? &islandManifolds_[0] : nullptr,
                                  manifolds > 0 ? &islandManifolds_[0] + manifolds : nullptr);
            manifoldIslandsFrom_.resize(size_t(manifolds));
            for (int i = 0; i < manifolds; i++)
                manifoldIslandsFrom_[size_t(i)] = islandOf(islandManifolds_[i]);
            islandManifolds_.quickSort(ManifoldByIsland());
            manifoldsTo_.assign(manifolds > 0 ? &islandManifolds_[0] : nullptr,
                                manifolds > 0 ? &islandManifolds_[0] + manifolds : nullptr);
        }
    }
    batchBodies_.resize(0);
    batchManifolds_.resize(0);
    auto solveBatch = [&] {
        m_constraintSolver->solveGroup(batchBodies_.size() ? &batchBodies_[0] : nullptr,
                                       batchBodies_.size(),
                                       batchManifolds_.size() ? &batchManifolds_[0] : nullptr,
                                       batchManifolds_.size(), nullptr, 0, info, drawer,
                                       dispatcher);
        batchBodies_.resize(0);
        batchManifolds_.resize(0);
    };
    const Element* sorted = sorted_.data();
    int startManifold = 0, endManifold = 1;
    // The island of the first manifold not yet handed out (none once all are).
    int nextIsland = manifolds > 0 ? islandOf(islandManifolds_[0]) : 0;
    for (const Island& is : islands_) {
        bool awake = is.awake;
        if (woken_) {
            awake = false;
            for (int k = is.start; k < is.end; k++)
                if (objects[sorted[k].index]->isActive()) awake = true;
        }
        int islandManifoldCount = 0;
        if (startManifold < manifolds && nextIsland == is.id) {
            for (endManifold = startManifold + 1;
                 endManifold < manifolds && is.id == islandOf(islandManifolds_[endManifold]);
                 endManifold++) {
            }
            islandManifoldCount = endManifold - startManifold;
        }
        if (awake) {
            for (int k = is.start; k < is.end; k++)
                batchBodies_.push_back(objects[sorted[k].index]);
            for (int k = 0; k < islandManifoldCount; k++)
                batchManifolds_.push_back(islandManifolds_[startManifold + k]);
            if (batchManifolds_.size() > info.m_minimumSolverBatchSize) solveBatch();
        }
        if (islandManifoldCount) {
            startManifold = endManifold;
            if (startManifold < manifolds) nextIsland = islandOf(islandManifolds_[startManifold]);
        }
    }
    solveBatch();
}

void LeanDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    if (!lean_) {
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
        return;
    }
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    buildIslands();
    processIslands(solverInfo);
    m_constraintSolver->allSolved(solverInfo, getDebugDrawer());
}

}  // namespace eng
