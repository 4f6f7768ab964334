// The algorithm below follows Bullet's btCompoundCollisionAlgorithm.cpp, whose notice is:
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
// Altered: the other shape's bounds are made once per pair and step, and a child tested
// against them in the step keeps its answer for the pass that lets go of the children that
// no longer touch (Bullet places and bounds both again there).
#include "platform/physics/compound_contact.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btPoolAllocator.h>

namespace eng {
namespace {

class LeanCompoundAlgorithm : public btCompoundCollisionAlgorithm {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override;

  private:
    // What a child's test against the other shape said in this step.
    enum Tested : signed char { kUntested = -1, kApart = 0, kOverlap = 1 };

    struct Leaf : btDbvt::ICollide {
        LeanCompoundAlgorithm& self;
        const btCollisionObjectWrapper* compoundWrap;
        const btCollisionObjectWrapper* otherWrap;
        const btDispatcherInfo& dispatchInfo;
        btManifoldResult* resultOut;

        Leaf(LeanCompoundAlgorithm& s, const btCollisionObjectWrapper* c,
             const btCollisionObjectWrapper* o, const btDispatcherInfo& d, btManifoldResult* r)
            : self(s), compoundWrap(c), otherWrap(o), dispatchInfo(d), resultOut(r) {}

        void Process(const btDbvtNode* leaf) override {
            const int index = leaf->dataAsInt;
            const auto* compound =
                static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
            processChild(compound->getChildShape(index), index);
        }
        void processChild(const btCollisionShape* childShape, int index);
    };

    // The other shape's bounds in the world, made once per step.
    void otherBounds(const btCollisionObjectWrapper* otherWrap) {
        if (haveOther_) return;
        otherWrap->getCollisionShape()->getAabb(otherWrap->getWorldTransform(), otherMin_,
                                                otherMax_);
        haveOther_ = true;
    }

    btNodeStack stack_;
    btManifoldArray manifolds_;
    btAlignedObjectArray<signed char> tested_;
    btVector3 otherMin_, otherMax_;
    bool haveOther_ = false;
};

void LeanCompoundAlgorithm::Leaf::processChild(const btCollisionShape* childShape, int index) {
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());

    if (gCompoundChildShapePairCallback) {
        if (!gCompoundChildShapePairCallback(otherWrap->getCollisionShape(), childShape)) return;
    }

    btTransform orgTrans = compoundWrap->getWorldTransform();
    const btTransform& childTrans = compound->getChildTransform(index);
    btTransform newChildWorldTrans = orgTrans * childTrans;

    // The bounds test first.
    btVector3 aabbMin0, aabbMax0;
    childShape->getAabb(newChildWorldTrans, aabbMin0, aabbMax0);
    const btScalar extend = resultOut->m_closestPointDistanceThreshold;
    btVector3 extendAabb(extend, extend, extend);
    aabbMin0 -= extendAabb;
    aabbMax0 += extendAabb;

    self.otherBounds(otherWrap);
    const bool overlap = TestAabbAgainstAabb2(aabbMin0, aabbMax0, self.otherMin_, self.otherMax_);
    // Without an extension this is the test of the letting-go pass (a zero moves no bound).
    if (extend == 0) self.tested_[index] = overlap ? kOverlap : kApart;
    if (!overlap) return;

    btTransform preTransform = childTrans;
    if (compoundWrap->m_preTransform) preTransform = preTransform * (*compoundWrap->m_preTransform);
    btCollisionObjectWrapper childWrap(compoundWrap, childShape, compoundWrap->getCollisionObject(),
                                       newChildWorldTrans, preTransform, -1, index);

    btCollisionAlgorithm* algo = nullptr;
    bool allocatedAlgorithm = false;
    btDispatcher* dispatcher = self.m_dispatcher;
    if (resultOut->m_closestPointDistanceThreshold > 0) {
        algo = dispatcher->findAlgorithm(&childWrap, otherWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        allocatedAlgorithm = true;
    } else {
        // The contact point is still projected back using the original inverted world pose.
        if (!self.m_childCollisionAlgorithms[index])
            self.m_childCollisionAlgorithms[index] = dispatcher->findAlgorithm(
                &childWrap, otherWrap, self.m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
        algo = self.m_childCollisionAlgorithms[index];
    }

    const btCollisionObjectWrapper* tmpWrap = nullptr;
    // Which side of the result is the compound.
    if (resultOut->getBody0Internal() == compoundWrap->getCollisionObject()) {
        tmpWrap = resultOut->getBody0Wrap();
        resultOut->setBody0Wrap(&childWrap);
        resultOut->setShapeIdentifiersA(-1, index);
    } else {
        tmpWrap = resultOut->getBody1Wrap();
        resultOut->setBody1Wrap(&childWrap);
        resultOut->setShapeIdentifiersB(-1, index);
    }

    algo->processCollision(&childWrap, otherWrap, dispatchInfo, resultOut);

    if (resultOut->getBody0Internal() == compoundWrap->getCollisionObject())
        resultOut->setBody0Wrap(tmpWrap);
    else
        resultOut->setBody1Wrap(tmpWrap);
    if (allocatedAlgorithm) {
        algo->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algo);
    }
}

void LeanCompoundAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap,
                                             const btCollisionObjectWrapper* body1Wrap,
                                             const btDispatcherInfo& dispatchInfo,
                                             btManifoldResult* resultOut) {
    const btCollisionObjectWrapper* colObjWrap = m_isSwapped ? body1Wrap : body0Wrap;
    const btCollisionObjectWrapper* otherObjWrap = m_isSwapped ? body0Wrap : body1Wrap;
    const auto* compoundShape = static_cast<const btCompoundShape*>(colObjWrap->getCollisionShape());

    // The compound may have changed: the child algorithms are made again.
    if (compoundShape->getUpdateRevision() != m_compoundShapeRevision) {
        removeChildAlgorithms();
        preallocateChildAlgorithms(body0Wrap, body1Wrap);
        m_compoundShapeRevision = compoundShape->getUpdateRevision();
    }

    const int numChildren = m_childCollisionAlgorithms.size();
    if (numChildren == 0) return;
    haveOther_ = false;
    tested_.resize(numChildren);
    for (int i = 0; i < numChildren; i++)
        tested_[i] = kUntested;

    const btDbvt* tree = compoundShape->getDynamicAabbTree();
    Leaf callback(*this, colObjWrap, otherObjWrap, dispatchInfo, resultOut);

    // Every child manifold's points are refreshed first.
    manifolds_.resize(0);
    for (int i = 0; i < numChildren; i++) {
        if (!m_childCollisionAlgorithms[i]) continue;
        m_childCollisionAlgorithms[i]->getAllContactManifolds(manifolds_);
        for (int m = 0; m < manifolds_.size(); m++) {
            if (manifolds_[m]->getNumContacts()) {
                resultOut->setPersistentManifold(manifolds_[m]);
                resultOut->refreshContactPoints();
                resultOut->setPersistentManifold(nullptr);
            }
        }
        manifolds_.resize(0);
    }

    if (tree) {
        // The children whose bounds meet the other shape's, in the compound's frame.
        btVector3 localAabbMin, localAabbMax;
        btTransform otherInCompoundSpace;
        otherInCompoundSpace =
            colObjWrap->getWorldTransform().inverse() * otherObjWrap->getWorldTransform();
        otherObjWrap->getCollisionShape()->getAabb(otherInCompoundSpace, localAabbMin,
                                                   localAabbMax);
        const btScalar extend = resultOut->m_closestPointDistanceThreshold;
        btVector3 extraExtends(extend, extend, extend);
        localAabbMin -= extraExtends;
        localAabbMax += extraExtends;
        const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds =
            btDbvtVolume::FromMM(localAabbMin, localAabbMax);
        tree->collideTVNoStackAlloc(tree->m_root, bounds, stack_, callback);
    } else {
        for (int i = 0; i < numChildren; i++)
            callback.processChild(compoundShape->getChildShape(i), i);
    }

    // Children that no longer touch the other shape let go of their algorithms.
    for (int i = 0; i < numChildren; i++) {
        if (!m_childCollisionAlgorithms[i]) continue;
        bool overlap;
        if (tested_[i] != kUntested) {
            overlap = tested_[i] == kOverlap;
        } else {
            const btCollisionShape* childShape = compoundShape->getChildShape(i);
            btTransform orgTrans = colObjWrap->getWorldTransform();
            const btTransform& childTrans = compoundShape->getChildTransform(i);
            btTransform newChildWorldTrans = orgTrans * childTrans;
            btVector3 aabbMin0, aabbMax0;
            childShape->getAabb(newChildWorldTrans, aabbMin0, aabbMax0);
            otherBounds(otherObjWrap);
            overlap = TestAabbAgainstAabb2(aabbMin0, aabbMax0, otherMin_, otherMax_);
        }
        if (!overlap) {
            m_childCollisionAlgorithms[i]->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(m_childCollisionAlgorithms[i]);
            m_childCollisionAlgorithms[i] = nullptr;
        }
    }
}

struct CreateLeanCompound : btCollisionAlgorithmCreateFunc {
    CreateLeanCompound(bool swapped, btPoolAllocator* pool) : swapped(swapped), pool(pool) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
        // From the dispatcher's pool when an algorithm fits there; the dispatcher frees
        // either kind.
        constexpr int kSize = int(sizeof(LeanCompoundAlgorithm));
        void* mem = pool && pool->getElementSize() >= kSize
                        ? ci.m_dispatcher1->allocateCollisionAlgorithm(kSize)
                        : btAlignedAlloc(size_t(kSize), 16);
        return new (mem) LeanCompoundAlgorithm(ci, body0Wrap, body1Wrap, swapped);
    }
    bool swapped;  // the compound is the second of the pair
    btPoolAllocator* pool;
};

}  // namespace

struct CompoundContacts::Funcs {
    CreateLeanCompound plain, swapped;
};

CompoundContacts::CompoundContacts(btCollisionDispatcher& dispatcher,
                                   btCollisionConfiguration& config) {
    // The pass copies what the default configuration runs for a compound and another shape.
    if (!dynamic_cast<btDefaultCollisionConfiguration*>(&config)) return;
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
        if (!dynamic_cast<btCompoundCollisionAlgorithm::CreateFunc*>(
                config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other)) ||
            !dynamic_cast<btCompoundCollisionAlgorithm::SwappedCreateFunc*>(
                config.getCollisionAlgorithmCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE)))
            return;
    }
    funcs_ = std::make_unique<Funcs>(Funcs{CreateLeanCompound(false, config.getCollisionAlgorithmPool()),
                                           CreateLeanCompound(true, config.getCollisionAlgorithmPool())});
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &funcs_->plain);
        dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &funcs_->swapped);
    }
    installed_ = true;
}

CompoundContacts::~CompoundContacts() = default;

}  // namespace eng
