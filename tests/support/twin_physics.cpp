/*
 * Compares two engines that should agree bit for bit after a step. The comparisons walk contacts
 * and poses in index order and stop at the first difference, with a message that names the step
 * and the place. Values that go through sameBits are compared by their bytes, so 0 and -0 count as
 * different.
 */
#include "support/twin_physics.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

namespace test {

// The downcast is unchecked: the world of the engine must have been built with a
// btCollisionDispatcher or a class derived from it.
btCollisionDispatcher& dispatcherOf(eng::Engine& e) {
    return *static_cast<btCollisionDispatcher*>(eng::PhysicsWorld::of(e)->bullet().getDispatcher());
}

// Members are compared one by one, which leaves out the rest of the point, such as Bullet's user
// data pointer.
bool samePoint(const btManifoldPoint& a, const btManifoldPoint& b) {
    return sameBits(a.m_localPointA, b.m_localPointA) &&
           sameBits(a.m_localPointB, b.m_localPointB) &&
           sameBits(a.m_positionWorldOnA, b.m_positionWorldOnA) &&
           sameBits(a.m_positionWorldOnB, b.m_positionWorldOnB) &&
           sameBits(a.m_normalWorldOnB, b.m_normalWorldOnB) &&
           sameBits(a.m_distance1, b.m_distance1) &&
           sameBits(a.m_combinedFriction, b.m_combinedFriction) &&
           sameBits(a.m_appliedImpulse, b.m_appliedImpulse) && a.m_lifeTime == b.m_lifeTime &&
           a.m_partId0 == b.m_partId0 && a.m_partId1 == b.m_partId1 &&
           a.m_index0 == b.m_index0 && a.m_index1 == b.m_index1;
}

::testing::AssertionResult sameManifolds(btCollisionDispatcher& ours, btCollisionDispatcher& twin,
                                         int step, int& touching) {
    // Equal counts come first because the loop uses one index for both dispatchers.
    if (ours.getNumManifolds() != twin.getNumManifolds())
        return ::testing::AssertionFailure() << "step " << step << ": " << ours.getNumManifolds()
                                             << " manifolds against " << twin.getNumManifolds();
    for (int m = 0; m < ours.getNumManifolds(); ++m) {
        const btPersistentManifold& ma = *ours.getManifoldByIndexInternal(m);
        const btPersistentManifold& mb = *twin.getManifoldByIndexInternal(m);
        // The contact counts must match before the point loop, which reads both manifolds up to
        // the count of the first.
        if (ma.getNumContacts() != mb.getNumContacts() ||
            ma.getBody0()->getCollisionShape()->getShapeType() !=
                mb.getBody0()->getCollisionShape()->getShapeType())
            return ::testing::AssertionFailure()
                   << "step " << step << ", manifold " << m << ": " << ma.getNumContacts()
                   << " points against " << mb.getNumContacts();
        for (int p = 0; p < ma.getNumContacts(); ++p)
            if (!samePoint(ma.getContactPoint(p), mb.getContactPoint(p)))
                return ::testing::AssertionFailure()
                       << "step " << step << ", manifold " << m << ", point " << p << ": depth "
                       << ma.getContactPoint(p).getDistance() << " against "
                       << mb.getContactPoint(p).getDistance();
        // Adds one for a manifold with contacts, however many points it has: 4 points still add 1.
        // The counter is not reset here, so it sums over the calls of a test.
        touching += ma.getNumContacts() > 0;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult samePoses(const std::vector<eng::GameObject*>& ours,
                                     const std::vector<eng::GameObject*>& twin, int step) {
    // The twin list must be at least as long as ours and in the same order, as objects are paired
    // by index.
    for (size_t i = 0; i < ours.size(); ++i) {
        const eng::Vec3 pa = ours[i]->transform().position(), pb = twin[i]->transform().position();
        const eng::Quat qa = ours[i]->transform().rotation(), qb = twin[i]->transform().rotation();
        if (!sameBits(pa, pb) || !sameBits(qa, qb))
            return ::testing::AssertionFailure()
                   << "step " << step << ", body " << i << ": (" << pa.x << ", " << pa.y << ", "
                   << pa.z << ") against (" << pb.x << ", " << pb.y << ", " << pb.z << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
