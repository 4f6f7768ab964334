// The pass over the triangles and the per-triangle query below follow Bullet's
// btConvexConcaveCollisionAlgorithm.cpp and btConvexConvexAlgorithm.cpp, whose notice is:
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
// Altered: boxes and capsules only; the triangle's query runs in place of an algorithm made
// per triangle, with the two shapes' supports written in; a triangle too far from the shape
// to give a point is not queried.
#include "platform/physics/convex_mesh_contact.h"

#include "platform/physics/gjk_closest_points.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btPoolAllocator.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng {
namespace {

// A triangle is left out only when a separating axis puts it this much farther from the
// shape than the gap at which the closest-point query could still hand the manifold a point
// (the breaking threshold plus both margins). The query's distance is never below the true
// distance by more than rounding; the allowance covers that rounding and ours, growing with
// the size of the coordinates.
constexpr btScalar kAllowance = 0.01f;
constexpr btScalar kAllowancePerMetre = 1e-5f;

btScalar maxAbs(const btVector3& v) {
    return std::max({std::abs(v.x()), std::abs(v.y()), std::abs(v.z())});
}

// Visits the triangles of the mesh inside the shape's bounds and queries each against it.
class ConvexTriangleCallback : public btTriangleCallback {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    ConvexTriangleCallback(btDispatcher* dispatcher, const btCollisionObjectWrapper* body0Wrap,
                        const btCollisionObjectWrapper* body1Wrap, bool isSwapped,
                        btConvexPenetrationDepthSolver* pdSolver)
        : dispatcher_(dispatcher), pdSolver_(pdSolver) {
        convexWrap_ = isSwapped ? body1Wrap : body0Wrap;
        triWrap_ = isSwapped ? body0Wrap : body1Wrap;
        manifold = dispatcher_->getNewManifold(convexWrap_->getCollisionObject(),
                                               triWrap_->getCollisionObject());
        clearCache();
    }
    ~ConvexTriangleCallback() override {
        clearCache();
        dispatcher_->releaseManifold(manifold);
    }

    void clearCache() { dispatcher_->clearManifold(manifold); }
    void clearWrapperData() { convexWrap_ = triWrap_ = nullptr; }
    const btVector3& aabbMin() const { return aabbMin_; }
    const btVector3& aabbMax() const { return aabbMax_; }

    void setTimeStepAndCounters(btScalar collisionMarginTriangle, const btDispatcherInfo& info,
                                const btCollisionObjectWrapper* convexWrap,
                                const btCollisionObjectWrapper* triWrap, btManifoldResult* out) {
        convexWrap_ = convexWrap;
        triWrap_ = triWrap;
        info_ = &info;
        marginTriangle_ = collisionMarginTriangle;
        out_ = out;
        const btTransform convexInTriangleSpace =
            triWrap_->getWorldTransform().inverse() * convexWrap_->getWorldTransform();
        const btCollisionShape* shape = convexWrap_->getCollisionShape();
        shape->getAabb(convexInTriangleSpace, aabbMin_, aabbMax_);
        const btScalar extraMargin = collisionMarginTriangle + out->m_closestPointDistanceThreshold;
        const btVector3 extra(extraMargin, extraMargin, extraMargin);
        aabbMax_ += extra;
        aabbMin_ -= extra;

        convex_ = static_cast<const btConvexShape*>(shape);
        box_ = shape->getShapeType() == BOX_SHAPE_PROXYTYPE
                   ? static_cast<const btBoxShape*>(shape)
                   : nullptr;
        // Bullet's own per-triangle algorithm unless the query below is what it would run:
        // contacts (not closest points), no separating-axis clipping, a box without
        // polyhedral features.
        stock_ = out->m_closestPointDistanceThreshold > 0 || info.m_enableSatConvex ||
                 (box_ && box_->getConvexPolyhedron() != nullptr);
        convexInTriangleSpace_ = convexInTriangleSpace;
        // The rest is made for the first triangle inside the bounds: most passes (a car's
        // parts above the road) meet none.
        prepared_ = false;
    }

    void prepare() {
        prepared_ = true;
        const btCollisionShape* shape = convex_;
        // For the cut: the triangles in the shape's frame, the shape without its margin as a
        // box (a capsule's is the segment between its caps' centres), and the gap past which
        // no point comes.
        triangleToConvex_ = convexInTriangleSpace_.inverse();
        // The early out turns each triangle's normal into the shape's frame with this
        // inverse; the shape does not move during the pass, so it is the same every time.
        inverseBasis_ = convexWrap_->getWorldTransform().getBasis().inverse();
        if (box_) {
            half_ = box_->getImplicitShapeDimensions();
        } else {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            half_.setValue(0, 0, 0);
            half_[capsule->getUpAxis()] = capsule->getHalfHeight();
        }
        reach_ = manifold->getContactBreakingThreshold() + convex_->getMargin() +
                 marginTriangle_ + kAllowance;
        scale_ = maxAbs(convexWrap_->getWorldTransform().getOrigin()) +
                 maxAbs(triWrap_->getWorldTransform().getOrigin()) +
                 maxAbs(convexInTriangleSpace_.getOrigin());
    }

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (!TestTriangleAgainstAabb2(triangle, aabbMin_, aabbMax_)) return;
        if (!prepared_) prepare();
        if (!stock_ && separated(triangle)) return;

        // Bullet's early out as it stands: it decides which triangles are queried.
        {
            const btVector3 v0 = triWrap_->getWorldTransform() * triangle[0];
            const btVector3 v1 = triWrap_->getWorldTransform() * triangle[1];
            const btVector3 v2 = triWrap_->getWorldTransform() * triangle[2];
            btVector3 normal = (v1 - v0).cross(v2 - v0);
            normal.normalize();
            const btTransform& pose = convexWrap_->getWorldTransform();
            btVector3 localPt = supportWithMargin(inverseBasis_ * normal);
            btVector3 worldPt = pose * localPt;
            btScalar projPt = normal.dot(worldPt);
            btScalar projTr = normal.dot(v0);
            const btScalar threshold =
                manifold->getContactBreakingThreshold() + out_->m_closestPointDistanceThreshold;
            if (projTr - projPt > threshold) return;
            normal *= -1;
            localPt = supportWithMargin(inverseBasis_ * normal);
            worldPt = pose * localPt;
            projPt = normal.dot(worldPt);
            projTr = normal.dot(v0);
            if (projTr - projPt > threshold) return;
        }

        btTriangleShape tm(triangle[0], triangle[1], triangle[2]);
        tm.setMargin(marginTriangle_);
        btCollisionObjectWrapper triObWrap(triWrap_, &tm, triWrap_->getCollisionObject(),
                                           triWrap_->getWorldTransform(), partId, triangleIndex);
        btCollisionAlgorithm* algo = nullptr;
        if (stock_) {
            algo = out_->m_closestPointDistanceThreshold > 0
                       ? dispatcher_->findAlgorithm(convexWrap_, &triObWrap, nullptr,
                                                    BT_CLOSEST_POINT_ALGORITHMS)
                       : dispatcher_->findAlgorithm(convexWrap_, &triObWrap, manifold,
                                                    BT_CONTACT_POINT_ALGORITHMS);
        }
        const btCollisionObjectWrapper* kept = nullptr;
        const bool triIsBody0 = out_->getBody0Internal() == triWrap_->getCollisionObject();
        if (triIsBody0) {
            kept = out_->getBody0Wrap();
            out_->setBody0Wrap(&triObWrap);
            out_->setShapeIdentifiersA(partId, triangleIndex);
        } else {
            kept = out_->getBody1Wrap();
            out_->setBody1Wrap(&triObWrap);
            out_->setShapeIdentifiersB(partId, triangleIndex);
        }
        if (algo)
            algo->processCollision(convexWrap_, &triObWrap, *info_, out_);
        else
            query(tm, triObWrap);
        if (triIsBody0)
            out_->setBody0Wrap(kept);
        else
            out_->setBody1Wrap(kept);
        if (algo) {
            algo->~btCollisionAlgorithm();
            dispatcher_->freeCollisionAlgorithm(algo);
        }
    }

    btPersistentManifold* manifold = nullptr;

  private:
    // The shape's support with its margin, as the shape's own virtual function gives it.
    btVector3 supportWithMargin(const btVector3& dir) const {
        return box_ ? box_->btBoxShape::localGetSupportingVertex(dir)
                    : convex_->localGetSupportingVertex(dir);
    }

    // What Bullet's convex-against-convex algorithm does for a box or a capsule and a
    // triangle sharing the pair's manifold, in the configuration checked at install: one
    // closest-point query, no perturbed ones, no refresh (the pass refreshes once at its
    // end).
    void query(const btTriangleShape& tm, const btCollisionObjectWrapper& triObWrap) {
        out_->setPersistentManifold(manifold);
        btGjkPairDetector::ClosestPointInput input;
        input.m_maximumDistanceSquared = convex_->getMargin() + tm.getMargin() +
                                         manifold->getContactBreakingThreshold() +
                                         out_->m_closestPointDistanceThreshold;
        input.m_maximumDistanceSquared *= input.m_maximumDistanceSquared;
        input.m_transformA = convexWrap_->getWorldTransform();
        input.m_transformB = triObWrap.getWorldTransform();
        if (box_) {
            gjk::closestPoints(*box_, gjk::BoxSupport{box_->getImplicitShapeDimensions()}, tm,
                               gjk::TriangleSupport{&tm.m_vertices1[0]}, input, *out_, pdSolver_,
                               info_->m_debugDraw);
        } else {
            const auto* capsule = static_cast<const btCapsuleShape*>(convex_);
            gjk::closestPoints(*capsule,
                               gjk::CapsuleSupport{capsule->getHalfHeight(), capsule->getUpAxis()},
                               tm, gjk::TriangleSupport{&tm.m_vertices1[0]}, input, *out_,
                               pdSolver_, info_->m_debugDraw);
        }
    }

    // A separating axis, a face of the shape's box or an edge of the triangle within its
    // plane, with the triangle beyond the reach of any point.
    bool separated(const btVector3* triangle) const {
        const btScalar reach =
            reach_ + kAllowancePerMetre * (scale_ + std::max({maxAbs(triangle[0]),
                                                              maxAbs(triangle[1]),
                                                              maxAbs(triangle[2])}));
        const btVector3 p[3] = {triangleToConvex_(triangle[0]), triangleToConvex_(triangle[1]),
                                triangleToConvex_(triangle[2])};
        for (int k = 0; k < 3; ++k) {
            const btScalar lo = std::min({p[0][k], p[1][k], p[2][k]});
            const btScalar hi = std::max({p[0][k], p[1][k], p[2][k]});
            if (lo - half_[k] > reach || -half_[k] - hi > reach) return true;
        }
        const btVector3 n = (p[1] - p[0]).cross(p[2] - p[0]);
        for (int e = 0; e < 3; ++e) {
            const btVector3 w = (p[(e + 1) % 3] - p[e]).cross(n);
            const btScalar r = std::abs(w.x()) * half_.x() + std::abs(w.y()) * half_.y() +
                               std::abs(w.z()) * half_.z();
            const btScalar d0 = w.dot(p[0]), d1 = w.dot(p[1]), d2 = w.dot(p[2]);
            const btScalar lo = std::min({d0, d1, d2}), hi = std::max({d0, d1, d2});
            const btScalar gap = std::max(lo - r, -r - hi);  // times |w|
            if (gap > 0 && gap * gap > reach * reach * w.length2()) return true;
        }
        return false;
    }

    btVector3 aabbMin_{0, 0, 0}, aabbMax_{0, 0, 0};
    const btCollisionObjectWrapper* convexWrap_ = nullptr;
    const btConvexShape* convex_ = nullptr;
    const btBoxShape* box_ = nullptr;  // the shape when it is a box
    const btCollisionObjectWrapper* triWrap_ = nullptr;
    btManifoldResult* out_ = nullptr;
    btDispatcher* dispatcher_;
    btConvexPenetrationDepthSolver* pdSolver_;
    const btDispatcherInfo* info_ = nullptr;
    btScalar marginTriangle_ = 0;
    bool stock_ = true;
    btTransform convexInTriangleSpace_ = btTransform::getIdentity();
    bool prepared_ = false;
    btTransform triangleToConvex_ = btTransform::getIdentity();
    btMatrix3x3 inverseBasis_ = btMatrix3x3::getIdentity();
    btVector3 half_{0, 0, 0};
    btScalar reach_ = 0, scale_ = 0;
};

class ConvexMeshAlgorithm : public btActivatingCollisionAlgorithm {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    ConvexMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                     const btCollisionObjectWrapper* body0Wrap,
                     const btCollisionObjectWrapper* body1Wrap, bool isSwapped,
                     btConvexPenetrationDepthSolver* pdSolver)
        : btActivatingCollisionAlgorithm(ci, body0Wrap, body1Wrap),
          callback_(ci.m_dispatcher1, body0Wrap, body1Wrap, isSwapped, pdSolver),
          swapped_(isSwapped) {}

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override {
        const btCollisionObjectWrapper* convexWrap = swapped_ ? body1Wrap : body0Wrap;
        const btCollisionObjectWrapper* triWrap = swapped_ ? body0Wrap : body1Wrap;
        const auto* mesh = static_cast<const btConcaveShape*>(triWrap->getCollisionShape());
        resultOut->setPersistentManifold(callback_.manifold);
        callback_.setTimeStepAndCounters(mesh->getMargin(), dispatchInfo, convexWrap, triWrap,
                                         resultOut);
        callback_.manifold->setBodies(convexWrap->getCollisionObject(),
                                      triWrap->getCollisionObject());
        mesh->processAllTriangles(&callback_, callback_.aabbMin(), callback_.aabbMax());
        resultOut->refreshContactPoints();
        callback_.clearWrapperData();
    }

    // Our world steps discretely; the continuous pass is Bullet's swept sphere, unchanged.
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo&, btManifoldResult*) override {
        btCollisionObject* convexbody = swapped_ ? body1 : body0;
        btCollisionObject* triBody = swapped_ ? body0 : body1;
        const btScalar squareMot0 = (convexbody->getInterpolationWorldTransform().getOrigin() -
                                     convexbody->getWorldTransform().getOrigin())
                                        .length2();
        if (squareMot0 < convexbody->getCcdSquareMotionThreshold()) return btScalar(1.);
        const btTransform triInv = triBody->getWorldTransform().inverse();
        const btTransform convexFromLocal = triInv * convexbody->getWorldTransform();
        const btTransform convexToLocal = triInv * convexbody->getInterpolationWorldTransform();

        struct SphereCast : public btTriangleCallback {
            btTransform from, to;
            btScalar radius, hitFraction;
            SphereCast(const btTransform& f, const btTransform& t, btScalar r, btScalar h)
                : from(f), to(t), radius(r), hitFraction(h) {}
            void processTriangle(btVector3* triangle, int, int) override {
                btTransform ident;
                ident.setIdentity();
                btConvexCast::CastResult castResult;
                castResult.m_fraction = hitFraction;
                btSphereShape pointShape(radius);
                btTriangleShape triShape(triangle[0], triangle[1], triangle[2]);
                btVoronoiSimplexSolver simplexSolver;
                btSubsimplexConvexCast convexCaster(&pointShape, &triShape, &simplexSolver);
                if (convexCaster.calcTimeOfImpact(from, to, ident, ident, castResult) &&
                    hitFraction > castResult.m_fraction)
                    hitFraction = castResult.m_fraction;
            }
        };
        btVector3 rayAabbMin = convexFromLocal.getOrigin();
        rayAabbMin.setMin(convexToLocal.getOrigin());
        btVector3 rayAabbMax = convexFromLocal.getOrigin();
        rayAabbMax.setMax(convexToLocal.getOrigin());
        const btScalar ccdRadius0 = convexbody->getCcdSweptSphereRadius();
        rayAabbMin -= btVector3(ccdRadius0, ccdRadius0, ccdRadius0);
        rayAabbMax += btVector3(ccdRadius0, ccdRadius0, ccdRadius0);
        SphereCast cast(convexFromLocal, convexToLocal, convexbody->getCcdSweptSphereRadius(),
                        btScalar(1.));
        cast.hitFraction = convexbody->getHitFraction();
        static_cast<btConcaveShape*>(triBody->getCollisionShape())
            ->processAllTriangles(&cast, rayAabbMin, rayAabbMax);
        if (cast.hitFraction < convexbody->getHitFraction()) {
            convexbody->setHitFraction(cast.hitFraction);
            return cast.hitFraction;
        }
        return btScalar(1.);
    }

    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        if (callback_.manifold) manifoldArray.push_back(callback_.manifold);
    }

  private:
    ConvexTriangleCallback callback_;
    bool swapped_;
};

struct CreateConvexMesh : btCollisionAlgorithmCreateFunc {
    CreateConvexMesh(bool swapped, btConvexPenetrationDepthSolver* pd, btPoolAllocator* pool)
        : pdSolver(pd), pool(pool) {
        m_swapped = swapped;
    }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
        // From the dispatcher's pool when an algorithm fits there; the dispatcher frees
        // either kind.
        constexpr int kSize = int(sizeof(ConvexMeshAlgorithm));
        void* mem = pool && pool->getElementSize() >= kSize
                        ? ci.m_dispatcher1->allocateCollisionAlgorithm(kSize)
                        : btAlignedAlloc(size_t(kSize), 16);
        return new (mem) ConvexMeshAlgorithm(ci, body0Wrap, body1Wrap, m_swapped, pdSolver);
    }
    btConvexPenetrationDepthSolver* pdSolver;
    btPoolAllocator* pool;
};

}  // namespace

struct ConvexMeshContacts::Funcs {
    CreateConvexMesh plain, swapped;
};

ConvexMeshContacts::ConvexMeshContacts(btCollisionDispatcher& dispatcher,
                                       btCollisionConfiguration& config) {
    // The query copies what the default configuration runs for these shapes and a
    // triangle: Bullet's convex-against-convex algorithm without perturbed queries, with
    // its GJK-EPA depth solver.
    auto* defaults = dynamic_cast<btDefaultCollisionConfiguration*>(&config);
    if (!defaults) return;
    btConvexPenetrationDepthSolver* pdSolver = nullptr;
    for (int shape : {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
        auto* convex = dynamic_cast<btConvexConvexAlgorithm::CreateFunc*>(
            config.getCollisionAlgorithmCreateFunc(shape, TRIANGLE_SHAPE_PROXYTYPE));
        if (!convex || convex->m_numPerturbationIterations != 0 ||
            !dynamic_cast<btGjkEpaPenetrationDepthSolver*>(convex->m_pdSolver) ||
            (pdSolver && pdSolver != convex->m_pdSolver))
            return;
        pdSolver = convex->m_pdSolver;
    }
    btPoolAllocator* pool = config.getCollisionAlgorithmPool();
    funcs_ = std::make_unique<Funcs>(
        Funcs{CreateConvexMesh(false, pdSolver, pool), CreateConvexMesh(true, pdSolver, pool)});
    for (int shape : {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(shape, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                               &funcs_->plain);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, shape,
                                               &funcs_->swapped);
    }
    installed_ = true;
}

ConvexMeshContacts::~ConvexMeshContacts() = default;

}  // namespace eng
