#pragma once
// MeshCollider: a triangle mesh (static only) or, with `convex`, the convex hull of the
// mesh's points (static or inside a moving body). Without a mesh of its own it takes the
// mesh of the first MeshSource component on its object when it enters the world. A
// concave mesh inside a moving body is used as its convex hull (with a warning).
#include <memory>

#include "platform/data/mesh_data.h"
#include "platform/physics/collider.h"

class btTriangleIndexVertexArray;

namespace eng {

class MeshCollider : public Collider {
  public:
    bool convex = false;

    MeshCollider();
    ~MeshCollider() override;
    /// Sets the mesh (shared, immutable); takes effect at the next physics step.
    void setMesh(std::shared_ptr<const MeshData> mesh);
    std::shared_ptr<const MeshData> mesh() const { return mesh_; }

    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forDynamicBody) override;
    void drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const override;

  private:
    std::shared_ptr<const MeshData> mesh_;
    std::shared_ptr<const MeshData> builtFrom_;  // the mesh the shape's arrays point into
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::vector<int> indices_;
};

}  // namespace eng
