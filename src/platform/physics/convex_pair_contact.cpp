// The algorithm below follows Bullet's btConvexConvexAlgorithm.cpp, whose notice is:
/*
Bullet Continuous Collision Detection and Physics Library
Copyright (c) 2003-2006 Erwin Coumans  https://bulletphysics.org

This software is provided 'as-is', without any express or implied warranty.
In no event will the authors be held liable for any damages arising from the use of this software.
Permission is granted to anyone to use this software for any purpose,
including commercial applications, and to alter it and redistribute it freely,
subject to the following restrictions:

1. The origin of this software must not be misrepresented; you must not claim that you wrote the original software. If you use this software in a product, an acknowledgment in the product documentation would be appreciated but is not required.
2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the original software.
3. This notice may not be removed or altered from any source distribution.
*/
// Altered: a capsule and a box only, the path Bullet takes for them (one closest-point query,
// no perturbed ones); the query is the copy in gjk_closest_points.h with the two supports
// written in.
#include "platform/physics/convex_pair_contact.h"

#include "platform/physics/gjk_closest_points.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <LinearMath/btPoolAllocator.h>

namespace eng {
namespace {

gjk::CapsuleSupport supportOf(const btCapsuleShape& capsule) {
    return gjk::CapsuleSupport{capsule.getHalfHeight(), capsule.getUpAxis()};
}
gjk::BoxSupport supportOf(const btBoxShape& box) {
    return gjk::BoxSupport{box.getImplicitShapeDimensions()};
}

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* body0Wrap,
                        const btCollisionObjectWrapper* body1Wrap,
                        btConvexPenetrationDepthSolver* pdSolver)
        : btActivatingCollisionAlgorithm(ci, body0Wrap, body1Wrap),
          pdSolver_(pdSolver),
          manifold_(ci.m_manifold) {}

    ~CapsuleBoxAlgorithm() override {
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override {
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(body0Wrap->getCollisionObject(),
                                                     body1Wrap->getCollisionObject());
            ownManifold_ = true;
        }
        resultOut->setPersistentManifold(manifold_);

        const auto* min0 = static_cast<const btConvexShape*>(body0Wrap->getCollisionShape());
        const auto* min1 = static_cast<const btConvexShape*>(body1Wrap->getCollisionShape());
        btGjkPairDetector::ClosestPointInput input;
        input.m_maximumDistanceSquared = min0->getMargin() + min1->getMargin() +
                                         manifold_->getContactBreakingThreshold() +
                                         resultOut->m_closestPointDistanceThreshold;
        input.m_maximumDistanceSquared *= input.m_maximumDistanceSquared;
        input.m_transformA = body0Wrap->getWorldTransform();
        input.m_transformB = body1Wrap->getWorldTransform();

        // A capsule is not polyhedral, so Bullet skips its clipping paths and runs the one
        // query.
        if (min0->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto& capsule = *static_cast<const btCapsuleShape*>(min0);
            const auto& box = *static_cast<const btBoxShape*>(min1);
            gjk::closestPoints(capsule, supportOf(capsule), box, supportOf(box), input,
                               *resultOut, pdSolver_, dispatchInfo.m_debugDraw);
        } else {
            const auto& box = *static_cast<const btBoxShape*>(min0);
            const auto& capsule = *static_cast<const btCapsuleShape*>(min1);
            gjk::closestPoints(box, supportOf(box), capsule, supportOf(capsule), input,
                               *resultOut, pdSolver_, dispatchInfo.m_debugDraw);
        }

        if (ownManifold_) resultOut->refreshContactPoints();
    }

    // Our world steps discretely; the continuous pass is Bullet's, unchanged.
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& dispatchInfo,
                                   btManifoldResult* resultOut) override {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
        btConvexConvexAlgorithm stock(nullptr, ci, nullptr, nullptr, pdSolver_, 0, 3);
        return stock.calculateTimeOfImpact(body0, body1, dispatchInfo, resultOut);
    }

    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        if (manifold_ && ownManifold_) manifoldArray.push_back(manifold_);
    }

  private:
    btConvexPenetrationDepthSolver* pdSolver_;
    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
};

struct CreateCapsuleBox : btCollisionAlgorithmCreateFunc {
    CreateCapsuleBox(btConvexPenetrationDepthSolver* pd, btPoolAllocator* pool)
        : pdSolver(pd), pool(pool) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
        // From the dispatcher's pool when an algorithm fits there; the dispatcher frees
        // either kind.
        constexpr int kSize = int(sizeof(CapsuleBoxAlgorithm));
        void* mem = pool && pool->getElementSize() >= kSize
                        ? ci.m_dispatcher1->allocateCollisionAlgorithm(kSize)
                        : btAlignedAlloc(size_t(kSize), 16);
        return new (mem) CapsuleBoxAlgorithm(ci, body0Wrap, body1Wrap, pdSolver);
    }
    btConvexPenetrationDepthSolver* pdSolver;
    btPoolAllocator* pool;
};

}  // namespace

struct ConvexPairContacts::Funcs {
    CreateCapsuleBox capsuleBox;
};

ConvexPairContacts::ConvexPairContacts(btCollisionDispatcher& dispatcher,
                                       btCollisionConfiguration& config) {
    // The query copies what the default configuration runs for a capsule and a box: Bullet's
    // convex-against-convex algorithm without perturbed queries, with its GJK-EPA depth
    // solver.
    if (!dynamic_cast<btDefaultCollisionConfiguration*>(&config)) return;
    const int pairs[2][2] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                             {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}};
    btConvexPenetrationDepthSolver* pdSolver = nullptr;
    for (const auto& pair : pairs) {
        auto* convex = dynamic_cast<btConvexConvexAlgorithm::CreateFunc*>(
            config.getCollisionAlgorithmCreateFunc(pair[0], pair[1]));
        if (!convex || convex->m_numPerturbationIterations != 0 ||
            !dynamic_cast<btGjkEpaPenetrationDepthSolver*>(convex->m_pdSolver) ||
            (pdSolver && pdSolver != convex->m_pdSolver))
            return;
        pdSolver = convex->m_pdSolver;
    }
    funcs_ = std::make_unique<Funcs>(
        Funcs{CreateCapsuleBox(pdSolver, config.getCollisionAlgorithmPool())});
    for (const auto& pair : pairs)
        dispatcher.registerCollisionCreateFunc(pair[0], pair[1], &funcs_->capsuleBox);
    installed_ = true;
}

ConvexPairContacts::~ConvexPairContacts() = default;

}  // namespace eng
