#pragma once
// Meshes as scene assets. A std::shared_ptr<const MeshData> field (a renderer's or a mesh
// collider's mesh) reads an object {"kind": "box", "size": [1, 1, 1]} built by a builder
// that content registers for that kind, or a string naming a JSON file under assets/ that
// holds such an object. Equal specs share one MeshData (and so one buffer on the GPU).
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/json.h"
#include "platform/data/mesh_data.h"

namespace eng {

class ReadContext;

class MeshAssets {
  public:
    using Builder = std::function<std::shared_ptr<MeshData>(const Json& spec, ReadContext& ctx)>;
    static void addBuilder(const std::string& kind, Builder builder);
    static bool hasBuilder(const std::string& kind);
    /// Builds (or takes from the cache) the mesh of a spec; null with an error on ctx.
    static std::shared_ptr<const MeshData> build(const Json& spec, ReadContext& ctx);
    /// The description a mesh was built from (null for meshes made in code).
    static Json descriptionOf(const MeshData* mesh);
};

}  // namespace eng
