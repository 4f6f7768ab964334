#pragma once
// World dressing built from parameters: the hills round the edge of the world and props
// scattered over areas (trees, rocks, bushes), each kind merged into one mesh so a forest
// of hundreds of trees is one static renderer per material. Placement is seeded, so the
// same spec always grows the same forest.
#include <memory>
#include <string>
#include <vector>

#include "content/mesh_builder.h"

namespace content {

/// Height of the hill ring at a point of the ground plane: 0 inside `flatRadius`, rising
/// over `rise` metres to hills of about `height` (seeded noise along the ring).
struct TerrainShape {
    float flatRadius = 700;
    float rise = 250;
    float outerRadius = 2000;
    float height = 120;
    float base = -0.05f;  ///< height of the flat lip (just under a ground plane at 0)
    uint32_t seed = 1;
};
float terrainHeight(const TerrainShape& shape, float x, float z);
/// The ring of hills from flatRadius - 60 m out to outerRadius (a polar grid).
std::shared_ptr<MeshData> terrain(const TerrainShape& shape, int rings = 28, int segments = 160);

/// An axis-aligned rectangle of the ground plane, x0..x1 by z0..z1.
struct Area {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};
enum class PropKind { PineCrown, PineTrunk, RoundCrown, RoundTrunk, Rock, Bush };
/// `count` props of one kind scattered over `areas` (outside every `avoid` rectangle),
/// scaled between minScale and maxScale, turned at random, sitting on y = 0 (or on the
/// hills, when `ground` is given). Props of the same seed and areas stand at the same spots
/// whatever their kind, so a trunk spec and a crown spec make one forest.
struct Scatter {
    PropKind kind = PropKind::PineCrown;
    int count = 100;
    uint32_t seed = 1;
    std::vector<Area> areas;
    std::vector<Area> avoid;
    float minScale = 0.8f, maxScale = 1.3f;
    const TerrainShape* ground = nullptr;
};
std::shared_ptr<MeshData> scatter(const Scatter& spec);
/// A straight fence along z, centred on the origin: posts every `spacing` metres and two
/// rails, `height` tall.
std::shared_ptr<MeshData> fence(float length, float height, float spacing);
/// The kind for a scene-file name ("pine", "pineTrunk", "round", "roundTrunk", "rock",
/// "bush"); false when there is none.
bool propKind(const std::string& name, PropKind& out);

}  // namespace content
