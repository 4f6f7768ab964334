// The node callback in MeshRayCache::performRaycast and the ray's set-up before the
// quantized tree walk follow Bullet's btBvhTriangleMeshShape::performRaycast and
// btQuantizedBvh::walkStacklessQuantizedTreeAgainstRay line for line:
//
// Bullet Continuous Collision Detection and Physics Library
// Copyright (c) 2003-2009 Erwin Coumans  http://bulletphysics.org
//
// This software is provided 'as-is', without any express or implied warranty.
// In no event will the authors be held liable for any damages arising from the use of this
// software. Permission is granted to anyone to use this software for any purpose,
// including commercial applications, and to alter it and redistribute it freely,
// subject to the following restrictions:
// 1. The origin of this software must not be misrepresented; you must not claim that you
//    wrote the original software. If you use this software in a product, an
//    acknowledgment in the product documentation would be appreciated but is not required.
// 2. Altered source versions must be plainly marked as such, and must not be
//    misrepresented as being the original software.
// 3. This notice may not be removed or altered from any source distribution.
#include "platform/physics/ray_query.h"

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace eng {
namespace {

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool isZero(const btVector3& v) {
    return v.x() == 0 && v.y() == 0 && v.z() == 0;
}

// A ray longer than this on an axis takes the trees' own walk.
constexpr btScalar kShortRay = 4;
// The leaves gathered around a batch's first ray reach this far beyond it, so that the
// other wheels of its body find theirs there too.
constexpr btScalar kBatchReach = 3.5f;

}  // namespace

// ---- the broadphase ---------------------------------------------------------------------
//
// Bullet's ray walk of a dynamic tree does not clip at the closest hit so far: it hands
// the callback, in its depth-first order (the second child first), every leaf whose box
// the ray meets and whose ancestors' boxes it meets, first in the moving set, then in the
// fixed one. A parent's box holds its children's (merged by min and max, also when the
// tree is rebalanced), and the slab test with the same ray only passes more of a larger
// box, so a leaf that passes has ancestors that pass: the leaves handed over are exactly
// those that pass themselves. A leaf the ray meets lies within the ray's box and a little
// slack for rounding; a pruned walk of the same tree meets the leaves in the same order.
// So the leaves near the ray, gathered in walk order and tested one by one with the same
// numbers, are the leaves Bullet hands over, in its order.

void RayBroadphase::beginBatch() {
    batch_ = true;
    gathered_ = false;
    refused_ = false;
}

void RayBroadphase::endBatch() {
    batch_ = false;
    gathered_ = false;
    refused_ = false;
}

btBroadphaseProxy* RayBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                              int shapeType, void* userPtr,
                                              int collisionFilterGroup, int collisionFilterMask,
                                              btDispatcher* dispatcher) {
    gathered_ = false;
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                         collisionFilterGroup, collisionFilterMask, dispatcher);
}

void RayBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    gathered_ = false;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void RayBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                            const btVector3& aabbMax, btDispatcher* dispatcher) {
    gathered_ = false;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void RayBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    gathered_ = false;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void RayBroadphase::resetPool(btDispatcher* dispatcher) {
    gathered_ = false;
    btDbvtBroadphase::resetPool(dispatcher);
}

bool RayBroadphase::gather(const btVector3& lo, const btVector3& hi) {
    ++gathers_;
    gathered_ = false;
    leaves_.clear();
    for (const btDbvt& set : m_sets) {
        if (!set.m_root) continue;
        stack_.clear();
        stack_.push_back(set.m_root);
        while (!stack_.empty()) {
            const btDbvtNode* n = stack_.back();
            stack_.pop_back();
            const btVector3& mi = n->volume.Mins();
            const btVector3& mx = n->volume.Maxs();
            // A box that is not finite has no order to rely on: the batch walks the trees.
            if (!finite(mi) || !finite(mx)) return false;
            if (mi.x() > hi.x() || mi.y() > hi.y() || mi.z() > hi.z() || mx.x() < lo.x() ||
                mx.y() < lo.y() || mx.z() < lo.z())
                continue;
            if (n->isinternal()) {
                stack_.push_back(n->childs[0]);
                stack_.push_back(n->childs[1]);
            } else {
                leaves_.push_back(n);
            }
        }
    }
    lo_ = lo;
    hi_ = hi;
    gathered_ = true;
    return true;
}

void RayBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                            btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                            const btVector3& aabbMax) {
    if (!batch_ || refused_ || !isZero(aabbMin) || !isZero(aabbMax) || !finite(rayFrom) ||
        !finite(rayTo) || !finite(rayCallback.m_rayDirectionInverse) ||
        !std::isfinite(rayCallback.m_lambda_max)) {
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    const btVector3 extent = hi - lo;
    if (extent.x() > kShortRay || extent.y() > kShortRay || extent.z() > kShortRay) {
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    // Slack far above the rounding of the slab test at these coordinates.
    const btScalar size = std::max({std::abs(lo.x()), std::abs(lo.y()), std::abs(lo.z()),
                                    std::abs(hi.x()), std::abs(hi.y()), std::abs(hi.z())});
    const btScalar slack = btScalar(0.05) + btScalar(1e-4) * size;
    lo -= btVector3(slack, slack, slack);
    hi += btVector3(slack, slack, slack);
    if (!gathered_ || lo.x() < lo_.x() || lo.y() < lo_.y() || lo.z() < lo_.z() ||
        hi.x() > hi_.x() || hi.y() > hi_.y() || hi.z() > hi_.z()) {
        const btVector3 reach(kBatchReach, kBatchReach, kBatchReach);
        if (!gather(lo - reach, hi + reach)) {
            refused_ = true;
            btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
            return;
        }
    }
    ++gatheredRays_;
    // As btDbvt::rayTestInternal tests each node, and its BroadphaseRayTester hands over.
    for (const btDbvtNode* leaf : leaves_) {
        btVector3 bounds[2];
        bounds[0] = leaf->volume.Mins() - aabbMax;
        bounds[1] = leaf->volume.Maxs() - aabbMin;
        btScalar tmin = 1.f, lambda_min = 0.f;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds,
                       tmin, lambda_min, rayCallback.m_lambda_max))
            rayCallback.process(static_cast<const btDbvtProxy*>(leaf->data));
    }
}

// ---- triangle meshes --------------------------------------------------------------------
//
// Bullet's stackless walk of a quantized tree hands over, in node order, every leaf whose
// quantized box overlaps the ray's quantized box and whose box the ray meets, when all its
// ancestors pass the same two tests. Where every node's quantized box holds its
// children's (checked once per tree), a leaf that passes has ancestors that pass, so the
// leaves handed over are those that pass themselves. A coarse cell keeps, in node order,
// the leaves a box-only walk of the tree reaches from the cell's box; a ray whose quantized
// box lies inside that box is handed over no leaf outside the list (each of its leaf's
// ancestors overlaps the ray's box, so the cell's box too). A fine cell keeps those of its
// coarse cell's leaves that reach into its own box, which lies inside the coarse one's.
// Testing the listed leaves with the walk's own numbers hands the callback the same
// triangles in the same order.

struct MeshRayCache::Grid {
    btQuantizedBvh* bvh = nullptr;
    const btQuantizedBvhNode* nodes = nullptr;
    int count = 0;
    bool usable = false;
    bool plainArrays = false;  // the mesh is btTriangleIndexVertexArray's

    // Two grids: coarse cells list the leaves a box-only walk of the tree reaches; fine
    // cells list those of their coarse cell that reach into them, with the boxes the ray
    // test reads already unquantized. A cell's box is its side plus a margin upwards, so
    // a ray's quantized box fits the cell its lower corner lies in when it is no longer
    // than the margin. Sizes are in quantized steps; a coarse side is a whole number of
    // fine sides (or the whole range), and its margin no smaller, so a fine cell's box
    // lies inside its coarse cell's.
    struct Level {
        unsigned side[3] = {2, 2, 2};
        unsigned margin[2][3] = {{2, 2, 2}, {2, 2, 2}};  // short and long, per axis
        int margins = 1;
        /// The cell a box with these corners fits, or false. Each axis takes the shortest
        /// margin its extent fits, which is part of the cell's key.
        bool cellOf(const unsigned short* qMin, const unsigned short* qMax, uint64_t& key,
                    unsigned* lo, unsigned* hi) const {
            key = 0;
            for (int k = 0; k < 3; ++k) {
                const unsigned c = qMin[k] / side[k];
                lo[k] = c * side[k];
                int m = 0;
                for (; m < margins; ++m) {
                    hi[k] = std::min(lo[k] + side[k] + margin[m][k], 65535u);
                    if (qMax[k] <= hi[k]) break;
                }
                if (m == margins) return false;
                key |= (uint64_t(c) << (16 * k)) | (uint64_t(m) << (48 + k));
            }
            return true;
        }
    };
    struct Span {
        uint32_t start = 0, count = 0;
    };
    struct Entry {
        float lo[3], hi[3];  // the leaf's box as the ray test reads it
        unsigned short qMin[3], qMax[3];
        int node;
    };
    Level fine, coarse;
    std::unordered_map<uint64_t, Span> coarseCells, fineCells;
    std::vector<int> coarsePool;
    std::vector<Entry> finePool;

    static bool holds(const btQuantizedBvhNode& outer, const btQuantizedBvhNode& inner) {
        for (int k = 0; k < 3; ++k)
            if (inner.m_quantizedAabbMin[k] < outer.m_quantizedAabbMin[k] ||
                inner.m_quantizedAabbMax[k] > outer.m_quantizedAabbMax[k])
                return false;
        return true;
    }

    static bool overlaps(const unsigned short* qMin, const unsigned short* qMax,
                         const unsigned* lo, const unsigned* hi) {
        for (int k = 0; k < 3; ++k)
            if (qMin[k] > hi[k] || qMax[k] < lo[k]) return false;
        return true;
    }

    void clear() {
        coarseCells.clear();
        fineCells.clear();
        coarsePool.clear();
        finePool.clear();
    }

    void build(btOptimizedBvh* tree, const btStridingMeshInterface* mesh) {
        plainArrays = mesh && typeid(*mesh) == typeid(btTriangleIndexVertexArray);
        bvh = tree;
        usable = false;
        nodes = nullptr;
        clear();
        if (!bvh || !bvh->isQuantized()) return;
        auto& array = bvh->getQuantizedNodeArray();
        if (array.size() == 0) return;
        nodes = &array[0];
        count = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
        if (count < 1 || count > array.size()) return;
        // Every node inside its parent, and the escape indices inside the tree.
        std::vector<int> open;  // internal nodes whose subtree the walk is in
        for (int i = 0; i < count; ++i) {
            while (!open.empty() && i >= open.back() + nodes[open.back()].getEscapeIndex())
                open.pop_back();
            if (!open.empty() && !holds(nodes[open.back()], nodes[i])) return;
            if (!nodes[i].isLeafNode()) {
                const int escape = nodes[i].getEscapeIndex();
                if (escape < 1 || i + escape > count) return;
                open.push_back(i);
            }
        }
        // Fine cells of a metre with room for a ray a quarter of a metre or a metre and a
        // quarter across on each axis (a wheel's ray: upright, it is long on one axis
        // only; tilted, on two); coarse cells of four metres for rays of two.
        const unsigned short top[3] = {65535, 65535, 65535}, bottom[3] = {0, 0, 0};
        const btVector3 span = bvh->unQuantize(top) - bvh->unQuantize(bottom);
        auto steps = [](double perMetre, double metres) {
            return unsigned(std::clamp(perMetre * metres + 2.0, 2.0, 65535.0));
        };
        fine.margins = 2;
        for (int k = 0; k < 3; ++k) {
            if (!(span[k] > 0) || !std::isfinite(span[k])) return;
            const double perMetre = 65535.0 / double(span[k]);
            fine.side[k] = unsigned(std::clamp(perMetre * 1.0, 2.0, 65536.0));
            fine.margin[0][k] = steps(perMetre, 0.25);
            fine.margin[1][k] = steps(perMetre, 1.25);
            coarse.side[k] = std::min(fine.side[k] * 4u, 65536u);
            coarse.margin[0][k] = std::max(fine.margin[1][k], steps(perMetre, 2.0));
        }
        usable = true;
    }

    /// The coarse cell `key` with the box lo..hi: the leaves the tree's walk reaches from it.
    const Span& coarseCell(uint64_t key, const unsigned* lo, const unsigned* hi) {
        auto it = coarseCells.find(key);
        if (it != coarseCells.end()) return it->second;
        Span s;
        s.start = uint32_t(coarsePool.size());
        int cur = 0;
        while (cur < count) {
            const btQuantizedBvhNode& n = nodes[cur];
            const bool overlap = overlaps(n.m_quantizedAabbMin, n.m_quantizedAabbMax, lo, hi);
            const bool leaf = n.isLeafNode();
            if (leaf && overlap) coarsePool.push_back(cur);
            cur += overlap || leaf ? 1 : n.getEscapeIndex();
        }
        s.count = uint32_t(coarsePool.size()) - s.start;
        return coarseCells.emplace(key, s).first->second;
    }

    const Span& fineCell(uint64_t key, const unsigned* lo, const unsigned* hi) {
        auto it = fineCells.find(key);
        if (it != fineCells.end()) return it->second;
        // Its coarse cell: the one its lower corner lies in, whose box holds its box.
        const unsigned short corner[3] = {(unsigned short)lo[0], (unsigned short)lo[1],
                                          (unsigned short)lo[2]};
        uint64_t coarseKey;
        unsigned clo[3], chi[3];
        coarse.cellOf(corner, corner, coarseKey, clo, chi);
        const Span c = coarseCell(coarseKey, clo, chi);
        Span s;
        s.start = uint32_t(finePool.size());
        const btVector3 aabbMin(0, 0, 0), aabbMax(0, 0, 0);
        for (uint32_t i = 0; i < c.count; ++i) {
            const int index = coarsePool[c.start + i];
            const btQuantizedBvhNode& n = nodes[index];
            if (!overlaps(n.m_quantizedAabbMin, n.m_quantizedAabbMax, lo, hi)) continue;
            Entry e;
            btVector3 bounds[2];
            bounds[0] = bvh->unQuantize(n.m_quantizedAabbMin);
            bounds[1] = bvh->unQuantize(n.m_quantizedAabbMax);
            bounds[0] -= aabbMax;
            bounds[1] -= aabbMin;
            for (int k = 0; k < 3; ++k) {
                e.lo[k] = bounds[0][k];
                e.hi[k] = bounds[1][k];
                e.qMin[k] = n.m_quantizedAabbMin[k];
                e.qMax[k] = n.m_quantizedAabbMax[k];
            }
            e.node = index;
            finePool.push_back(e);
        }
        s.count = uint32_t(finePool.size()) - s.start;
        return fineCells.emplace(key, s).first->second;
    }

    void trim() {
        // A long drive over a big mesh: start again rather than grow without end.
        if (coarsePool.size() > (1u << 18) || finePool.size() > (1u << 16)) clear();
    }
};

MeshRayCache::MeshRayCache() = default;
MeshRayCache::~MeshRayCache() = default;

void MeshRayCache::forget(const btCollisionShape* shape) {
    grids_.erase(shape);
    lastShape_ = nullptr;
    lastGrid_ = nullptr;
}

MeshRayCache::Grid* MeshRayCache::gridOf(btBvhTriangleMeshShape& shape) {
    btOptimizedBvh* tree = shape.getOptimizedBvh();
    if (&shape == lastShape_ && lastGrid_->bvh == tree &&
        (!lastGrid_->usable || (tree->getQuantizedNodeArray().size() > 0 &&
                                &tree->getQuantizedNodeArray()[0] == lastGrid_->nodes)))
        return lastGrid_;
    auto& slot = grids_[&shape];
    lastShape_ = &shape;
    if (!slot) {
        slot = std::make_unique<Grid>();
        slot->build(tree, shape.getMeshInterface());
    } else if (slot->bvh != tree ||
               (tree && tree->isQuantized() && tree->getQuantizedNodeArray().size() > 0 &&
                &tree->getQuantizedNodeArray()[0] != slot->nodes)) {
        slot->build(tree, shape.getMeshInterface());
    }
    lastGrid_ = slot.get();
    return slot.get();
}

namespace {

// btBvhTriangleMeshShape::performRaycast's node callback: the triangle as the mesh holds
// it, scaled, handed to the ray's triangle callback. The callback locks the mesh's arrays
// for each node; plain arrays (btTriangleIndexVertexArray) hand out the same pointers
// every time and need no unlocking, so those are read once per ray and part.
struct TriangleReader {
    btStridingMeshInterface* meshInterface;
    bool plainArrays;
    int part = -1;
    const unsigned char* vertexbase = nullptr;
    int numverts = 0;
    PHY_ScalarType type = PHY_FLOAT;
    int stride = 0;
    const unsigned char* indexbase = nullptr;
    int indexstride = 0;
    int numfaces = 0;
    PHY_ScalarType indicestype = PHY_INTEGER;

    void processNode(btTriangleCallback& callback, int nodeSubPart, int nodeTriangleIndex) {
        btVector3 triangle[3];
        if (!plainArrays || nodeSubPart != part) {
            meshInterface->getLockedReadOnlyVertexIndexBase(&vertexbase, numverts, type, stride,
                                                            &indexbase, indexstride, numfaces,
                                                            indicestype, nodeSubPart);
            part = nodeSubPart;
        }

        const unsigned int* gfxbase =
            reinterpret_cast<const unsigned int*>(indexbase + nodeTriangleIndex * indexstride);

        const btVector3& meshScaling = meshInterface->getScaling();
        for (int j = 2; j >= 0; j--) {
            int graphicsindex = 0;
            switch (indicestype) {
                case PHY_INTEGER: graphicsindex = int(gfxbase[j]); break;
                case PHY_SHORT:
                    graphicsindex = reinterpret_cast<const unsigned short*>(gfxbase)[j];
                    break;
                case PHY_UCHAR:
                    graphicsindex = reinterpret_cast<const unsigned char*>(gfxbase)[j];
                    break;
                default: break;
            }
            if (type == PHY_FLOAT) {
                const float* graphicsbase =
                    reinterpret_cast<const float*>(vertexbase + graphicsindex * stride);
                triangle[j] = btVector3(graphicsbase[0] * meshScaling.getX(),
                                        graphicsbase[1] * meshScaling.getY(),
                                        graphicsbase[2] * meshScaling.getZ());
            } else {
                const double* graphicsbase =
                    reinterpret_cast<const double*>(vertexbase + graphicsindex * stride);
                triangle[j] = btVector3(btScalar(graphicsbase[0]) * meshScaling.getX(),
                                        btScalar(graphicsbase[1]) * meshScaling.getY(),
                                        btScalar(graphicsbase[2]) * meshScaling.getZ());
            }
        }

        callback.processTriangle(triangle, nodeSubPart, nodeTriangleIndex);
        if (!plainArrays) meshInterface->unLockReadOnlyVertexBase(nodeSubPart);
    }
};

}  // namespace

void MeshRayCache::performRaycast(btBvhTriangleMeshShape& shape, btTriangleCallback& callback,
                                  const btVector3& raySource, const btVector3& rayTarget) {
    Grid* grid = gridOf(shape);
    if (!grid->usable) {
        shape.performRaycast(&callback, raySource, rayTarget);
        return;
    }
    const btQuantizedBvh& bvh = *grid->bvh;
    const btVector3 aabbMin(0, 0, 0), aabbMax(0, 0, 0);  // a ray, not a box cast

    // The walk's set-up, as walkStacklessQuantizedTreeAgainstRay makes it.
    btScalar lambda_max = 1.0;
    btVector3 rayDirection = (rayTarget - raySource);
    rayDirection.safeNormalize();
    lambda_max = rayDirection.dot(rayTarget - raySource);
    rayDirection[0] =
        rayDirection[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[0];
    rayDirection[1] =
        rayDirection[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[1];
    rayDirection[2] =
        rayDirection[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[2];
    unsigned int sign[3] = {rayDirection[0] < 0.0, rayDirection[1] < 0.0, rayDirection[2] < 0.0};

    // The argument that a passing leaf has passing ancestors needs finite numbers.
    if (!finite(raySource) || !finite(rayTarget) || !finite(rayDirection) ||
        !std::isfinite(lambda_max)) {
        shape.performRaycast(&callback, raySource, rayTarget);
        return;
    }

    btVector3 rayAabbMin = raySource;
    btVector3 rayAabbMax = raySource;
    rayAabbMin.setMin(rayTarget);
    rayAabbMax.setMax(rayTarget);
    rayAabbMin += aabbMin;
    rayAabbMax += aabbMax;

    unsigned short int quantizedQueryAabbMin[3];
    unsigned short int quantizedQueryAabbMax[3];
    bvh.quantizeWithClamp(quantizedQueryAabbMin, rayAabbMin, 0);
    bvh.quantizeWithClamp(quantizedQueryAabbMax, rayAabbMax, 1);

    TriangleReader reader{shape.getMeshInterface(), grid->plainArrays};
    grid->trim();
    uint64_t key;
    unsigned lo[3], hi[3];
    if (grid->fine.cellOf(quantizedQueryAabbMin, quantizedQueryAabbMax, key, lo, hi)) {
        ++cellRays_;
        const Grid::Span& span = grid->fineCell(key, lo, hi);
        const Grid::Entry* e = grid->finePool.data() + span.start;
        for (uint32_t i = 0; i < span.count; ++i, ++e) {
            if (!testQuantizedAabbAgainstQuantizedAabb(quantizedQueryAabbMin,
                                                       quantizedQueryAabbMax, e->qMin, e->qMax))
                continue;
            btVector3 bounds[2];
            bounds[0].setValue(e->lo[0], e->lo[1], e->lo[2]);
            bounds[1].setValue(e->hi[0], e->hi[1], e->hi[2]);
            btScalar param = 1.0;
            if (btRayAabb2(raySource, rayDirection, sign, bounds, param, 0.0f, lambda_max)) {
                const btQuantizedBvhNode& node = grid->nodes[e->node];
                reader.processNode(callback, node.getPartId(), node.getTriangleIndex());
            }
        }
        return;
    }
    if (grid->coarse.cellOf(quantizedQueryAabbMin, quantizedQueryAabbMax, key, lo, hi)) {
        ++cellRays_;
        const Grid::Span& span = grid->coarseCell(key, lo, hi);
        for (uint32_t i = 0; i < span.count; ++i) {
            const btQuantizedBvhNode& node = grid->nodes[grid->coarsePool[span.start + i]];
            if (!testQuantizedAabbAgainstQuantizedAabb(quantizedQueryAabbMin,
                                                       quantizedQueryAabbMax,
                                                       node.m_quantizedAabbMin,
                                                       node.m_quantizedAabbMax))
                continue;
            btVector3 bounds[2];
            bounds[0] = bvh.unQuantize(node.m_quantizedAabbMin);
            bounds[1] = bvh.unQuantize(node.m_quantizedAabbMax);
            bounds[0] -= aabbMax;
            bounds[1] -= aabbMin;
            btScalar param = 1.0;
            if (btRayAabb2(raySource, rayDirection, sign, bounds, param, 0.0f, lambda_max))
                reader.processNode(callback, node.getPartId(), node.getTriangleIndex());
        }
        return;
    }
    shape.performRaycast(&callback, raySource, rayTarget);
}

}  // namespace eng
