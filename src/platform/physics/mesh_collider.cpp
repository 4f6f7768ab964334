/*
 * Turns a triangle mesh into a Bullet collision shape and draws its outline for debugging.
 * createShape takes the collider's own mesh or, without one, that of a MeshSource on the same
 * object, checks it with usable, and then builds either a convex hull, which copies the points, or
 * a triangle shape over arrays that this object holds. Those arrays have to outlive the shape that
 * reads them, so builtFrom_, indices_ and arrays_ are set together on the triangle path. A mesh
 * that cannot be used gives a null shape and a logged warning.
 */
#include "platform/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/debug_draw.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/bullet_math.h"

namespace eng {

REFLECT_DERIVED(MeshCollider, Collider, convex)

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(std::shared_ptr<const MeshData> mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

namespace {
// A mesh Bullet can use: whole triangles, indices in range, finite points.
// A hull needs only points.
bool usable(const MeshData& m, bool hull, std::string& why) {
    // Only the test for an empty index list is waived for a hull. Indices that are present are
    // still checked below: with 4 points, a list of 0, 1, 2, 3 fails on the count and 0, 1, 4
    // fails on the range.
    if (m.positions.empty() || (!hull && m.indices.empty())) return why = "no triangles", false;
    if (m.indices.size() % 3 != 0) return why = "an index count that is not a multiple of 3", false;
    for (uint32_t i : m.indices)
        if (i >= m.positions.size()) return why = "an index past the last point", false;
    for (const Vec3& p : m.positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return why = "a point that is not finite", false;
    return true;
}
}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::createShape(const Vec3& scale,
                                                            bool forDynamicBody) {
    std::shared_ptr<const MeshData> mesh = mesh_;
    if (!mesh)
        for (auto& c : gameObject().components())
            if (auto* src = dynamic_cast<const MeshSource*>(c.get())) {
                // The search ends at the first MeshSource even when it hands back null, and the
                // collider is then left out.
                mesh = src->meshData();
                break;
            }
    if (!mesh) {
        log::warn("physics: MeshCollider on \"{}\" has no mesh and no MeshSource; it is left out",
                  gameObject().path());
        return nullptr;
    }
    mesh->arrays();  // a static renderer's mesh may have let them go once batched
    std::string why;
    if (!usable(*mesh, convex || forDynamicBody, why)) {
        log::warn("physics: MeshCollider on \"{}\": the mesh \"{}\" has {}; it is left out",
                  gameObject().path(), mesh->name, why);
        return nullptr;
    }
    if (!convex && forDynamicBody)
        log::warn(
            "physics: MeshCollider on \"{}\" is a triangle mesh inside a moving body; using its "
            "convex hull",
            gameObject().path());
    if (convex || forDynamicBody) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : mesh->positions)
            hull->addPoint(toBt(p * scale), false);
        // The points were added with the bounds update switched off, as it would run over the
        // points again for each new one. This call makes up for it.
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        // A hull's margin lies outside its points; keep the gap to the ground small.
        hull->setMargin(0.01f);
        return hull;
    }
    // The triangle arrays point into the shared mesh, which we keep alive with them.
    builtFrom_ = mesh;
    // The part is declared as PHY_INTEGER, so the indices are copied to int. The copy has to be a
    // member because Bullet keeps the base pointer and not the data.
    indices_.assign(mesh->indices.begin(), mesh->indices.end());
    btIndexedMesh part;
    part.m_numTriangles = int(indices_.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = int(mesh->positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    auto arrays = std::make_unique<btTriangleIndexVertexArray>();
    arrays->addIndexedMesh(part, PHY_INTEGER);
    arrays->setScaling(toBt(scale));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true, true);
    arrays_ = std::move(arrays);
    return shape;
}

void MeshCollider::drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const {
    const MeshData* m = builtFrom_ ? builtFrom_.get() : mesh_.get();
    if (!m) return;
    m->arrays();
    // Large meshes show their bounds only; small ones every edge.
    if (m->triangleCount() > 2000) {
        // The bounds start inside out so that the first point replaces both ends. Points from x =
        // 0 to 4 give a centre of 2 and a half size of 2.
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& p : m->positions)
            lo = glm::min(lo, p * scale), hi = glm::max(hi, p * scale);
        Mat4 box = pose;
        box[3] = pose * Vec4((lo + hi) * 0.5f, 1);
        DebugDraw::box(box, (hi - lo) * 0.5f, color);
        return;
    }
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = Vec3(pose * Vec4(m->positions[m->indices[i + size_t(k)]] * scale, 1));
        DebugDraw::line(p[0], p[1], color);
        DebugDraw::line(p[1], p[2], color);
        DebugDraw::line(p[2], p[0], color);
    }
}

}  // namespace eng
