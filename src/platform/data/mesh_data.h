#pragma once
// Triangle meshes as plain data, shared by the renderer (drawing), physics (mesh
// colliders) and the content builders (parametric meshes). Positions in metres in the
// mesh's local frame; the front-face winding is the one the renderer documents and the
// builders in content/ produce. Immutable once shared (std::shared_ptr<const MeshData>).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      ///< one per position
    std::vector<Vec2> uvs;          ///< one per position (may be empty)
    std::vector<uint32_t> indices;  ///< three per triangle
    /// Axis-aligned bounds of the positions.
    Vec3 boundsMin{0}, boundsMax{0};
    void computeBounds();
    size_t triangleCount() const { return indices.size() / 3; }

    /// Makes the arrays again, exactly as they were, from the mesh's description (the mesh
    /// assets set it on the meshes they build); empty for meshes made in code.
    std::function<void(MeshData&)> remake;
    /// Static scenery is drawn from the GPU's copy once it is batched, so a mesh that can be
    /// made again lets its arrays go there (name and bounds stay). Anything that reads the
    /// arrays of a mesh it was handed calls arrays() first, which makes them again if they
    /// went. Main thread only.
    const MeshData& arrays() const;
    /// Frees the arrays if `remake` can make them again; false (nothing freed) otherwise.
    bool letArraysGo() const;
    bool arraysGone() const { return gone_; }

  private:
    mutable bool gone_ = false;
};

/// A component that carries a mesh (a renderer); a mesh collider without a mesh of its own
/// takes the mesh of the first MeshSource on its object.
class MeshSource {
  public:
    virtual ~MeshSource() = default;
    virtual std::shared_ptr<const MeshData> meshData() const = 0;
};

}  // namespace eng
