/*
 * Registers a mesh renderer with the engine's renderer while it is enabled, and works out its
 * material copy and world bounds. When a static one comes, goes or gets its own material, the
 * static batches are invalidated, since they merge meshes by material.
 */
#include "platform/render/mesh_renderer.h"

#include <limits>

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(MeshRenderer, mesh, material, castShadows, receiveShadows, isStatic, minQuality)

Material& MeshRenderer::instanceMaterial() {
    if (!instanced_ || !material) {
        material = material ? material->clone() : std::make_shared<Material>();
        instanced_ = true;
        // An instance no longer shares its batch with the renderers of the old material.
        if (isStatic)
            if (auto* r = Renderer::of(engine())) r->invalidateStatic();
    }
    return *material;
}

void MeshRenderer::worldBounds(Vec3& outMin, Vec3& outMax) const {
    const Mat4 m = transform().drawMatrix();
    // Empty positions alone do not mean there is no mesh: with arraysGone() the stored bounds are
    // still used.
    if (!mesh || (mesh->positions.empty() && !mesh->arraysGone())) {
        outMin = outMax = Vec3(m[3]);
        return;
    }
    outMin = Vec3(std::numeric_limits<float>::max());
    outMax = Vec3(-std::numeric_limits<float>::max());
    // The bits of i pick min or max per axis, so 5 (binary 101) is max x, min y, max z. All eight
    // corners are needed because a rotation can make any of them the extreme.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                          (i & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                          (i & 4) ? mesh->boundsMax.z : mesh->boundsMin.z};
        const Vec3 w = Vec3(m * Vec4(corner, 1));
        outMin = glm::min(outMin, w);
        outMax = glm::max(outMax, w);
    }
}

void MeshRenderer::onEnable() {
    if (auto* r = Renderer::of(engine())) {
        r->add(this);
        if (isStatic) r->invalidateStatic();
    }
}

void MeshRenderer::onDisable() {
    if (auto* r = Renderer::of(engine())) {
        r->remove(this);
        if (isStatic) r->invalidateStatic();
    }
}

}  // namespace eng
