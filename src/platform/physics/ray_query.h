#pragma once
// Cheaper walks for short rays, with the very hits Bullet's own walks give.
//
// A wheel's ground ray is under a metre long, yet Bullet walks both broadphase trees from
// their roots for it, and the whole quantized tree of a road mesh. The two walks here
// visit fewer nodes and hand Bullet's own callbacks the same leaves, in the same order,
// with the same numbers, so every hit (its fraction, point, normal, collider and
// triangle) and every tie between equal fractions comes out as before:
//
// - RayBroadphase: during a batch of rays (the wheels, before Bullet collides) the trees
//   do not change, so the leaves near the first ray are gathered once, in the order
//   Bullet's depth-first walk meets them, and each ray of the batch tests only those.
// - MeshRayCache: a static triangle mesh keeps, per cell of two grids laid over its
//   tree's quantized space (cells of a metre and of four), the leaves whose boxes reach
//   into the cell, in the tree's order; a ray whose quantized box fits a cell tests only
//   those.
// Anything that does not fit (a long ray, a changed tree, a number that is not finite)
// takes Bullet's own walk.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btBvhTriangleMeshShape;
class btCollisionShape;
class btTriangleCallback;

namespace eng {

class RayBroadphase : public btDbvtBroadphase {
  public:
    /// From here to endBatch() nothing adds, moves or removes a proxy (the wheels' rays).
    void beginBatch();
    void endBatch();

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;

    // Anything that changes a tree drops what was gathered.
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

    /// Rays of the batch that walked the gathered leaves, and gathers made (for tests).
    uint64_t gatheredRays() const { return gatheredRays_; }
    uint64_t gathers() const { return gathers_; }

  private:
    bool gather(const btVector3& lo, const btVector3& hi);

    bool batch_ = false;
    bool gathered_ = false;
    bool refused_ = false;  // a tree of this batch holds a box that is not finite
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    std::vector<const btDbvtNode*> leaves_;
    std::vector<const btDbvtNode*> stack_;
    uint64_t gatheredRays_ = 0, gathers_ = 0;
};

class MeshRayCache {
  public:
    MeshRayCache();
    ~MeshRayCache();
    MeshRayCache(const MeshRayCache&) = delete;
    MeshRayCache& operator=(const MeshRayCache&) = delete;

    /// What btBvhTriangleMeshShape::performRaycast does for a ray in the mesh's own space:
    /// `callback` gets the same triangles in the same order.
    void performRaycast(btBvhTriangleMeshShape& shape, btTriangleCallback& callback,
                        const btVector3& raySource, const btVector3& rayTarget);

    /// The shape is going away (its address may come back as another shape).
    void forget(const btCollisionShape* shape);

    /// Rays answered from a cell (for tests).
    uint64_t cellRays() const { return cellRays_; }

  private:
    struct Grid;
    Grid* gridOf(btBvhTriangleMeshShape& shape);

    std::unordered_map<const btCollisionShape*, std::unique_ptr<Grid>> grids_;
    const btCollisionShape* lastShape_ = nullptr;  // the last ray's, and its grid
    Grid* lastGrid_ = nullptr;
    uint64_t cellRays_ = 0;
};

}  // namespace eng
