#pragma once
// Draws a mesh with a material at its object's pose. Static renderers (`isStatic`, the
// default for scenery) are merged by material into a few large batches in world space,
// so a whole level costs a handful of draw calls; moving a static renderer after the first
// frame is allowed but rebuilds its batch. Also the mesh source of a mesh collider on the
// same object. Main thread only.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/mesh_data.h"
#include "platform/render/material.h"

namespace eng {

class MeshRenderer : public Component, public MeshSource {
  public:
    std::shared_ptr<const MeshData> mesh;
    std::shared_ptr<Material> material;  ///< null draws a plain white lit surface
    bool castShadows = true;
    bool receiveShadows = true;
    /// Scenery that does not move: batched with the other static renderers of its material.
    bool isStatic = false;
    /// The lowest quality level (index, Quality) that draws it: dressing that only the
    /// higher levels can afford (0: every level).
    int minQuality = 0;

    std::shared_ptr<const MeshData> meshData() const override { return mesh; }
    /// The renderer's own copy of its material, made on first use, so changes through it
    /// (a dissolve "_cutoff") do not show on other renderers sharing the material.
    Material& instanceMaterial();
    /// World-space bounds of the mesh at the current pose (a point at the origin without a mesh).
    void worldBounds(Vec3& min, Vec3& max) const;

    void onEnable() override;
    void onDisable() override;

  private:
    bool instanced_ = false;
};

}  // namespace eng
