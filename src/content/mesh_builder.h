#pragma once
// Parametric meshes of our own content, with normals and UVs (metres along the surface,
// so a texture with textureScale repeats at a steady size). Every builder returns a mesh in
// its local frame (y up, z forward) wound as the renderer's front faces, bounds computed.
// Scenes reach them through inline mesh specs: {"kind": "box", "size": [2, 1, 4]}; the
// kinds and their fields are listed in mesh_specs.cpp.
#include <memory>
#include <vector>

#include "platform/data/mesh_data.h"

namespace content {

using eng::MeshData;
using eng::Vec2;
using eng::Vec3;

/// A box centred on the origin.
std::shared_ptr<MeshData> box(const Vec3& size);
/// A box with its edges rounded by `radius` (clamped to half the smallest side).
std::shared_ptr<MeshData> roundedBox(const Vec3& size, float radius, int segments = 4);
/// A capped cylinder along y, centred on the origin.
std::shared_ptr<MeshData> cylinder(float radius, float height, int segments = 24);

enum class WheelPart { Tyre, Rim, Both };
/// A wheel turning about x, centred on the origin: a rounded tyre tread and sidewalls down
/// to `rimRadius`, and a rim disc with a hub and spokes set into it.
std::shared_ptr<MeshData> wheel(float radius, float width, float rimRadius, WheelPart part,
                                int segments = 28);

/// A kicker: `width` (x) by `length` (z), rising from 0 at z = 0 to `height` at z = length
/// along a curve that steepens towards the lip; solid, base at y = 0.
std::shared_ptr<MeshData> ramp(float width, float length, float height, int segments = 12);
/// A straight slope (a triangular prism): 0 at z = 0 up to `height` at z = length.
std::shared_ptr<MeshData> wedge(float width, float length, float height);

struct RoadPath {
    std::vector<Vec3> points;  ///< centre line control points (smoothed through them)
    float width = 8;
    float banking = 0;    ///< degrees the road leans into its turns, at full curvature
    float kerbWidth = 0;  ///< 0: no kerbs
    float kerbHeight = 0.08f;
    float thickness = 0.3f;  ///< depth of the slab under the surface
    float step = 1;          ///< metres between cross-sections
};
enum class RoadPart { Surface, Kerbs };
/// The road surface (with its slab sides) or its kerbs, along the smoothed path.
std::shared_ptr<MeshData> road(const RoadPath& path, RoadPart part);

/// A vertical loop: entry at the origin heading +z, a full turn of `radius` upwards,
/// shifted sideways by `sideShift` over the turn so exit and entry miss each other.
std::shared_ptr<MeshData> loop(float radius, float width, float sideShift, int segments = 64);
/// A U-shaped channel along z: a flat floor `floorWidth` wide and quarter-circle walls of
/// `radius`, `length` long.
std::shared_ptr<MeshData> halfPipe(float radius, float floorWidth, float length, int segments = 16);
/// A hollow cylinder along z (both faces), `length` long, walls `thickness` thick.
std::shared_ptr<MeshData> tube(float radius, float length, float thickness, int segments = 32);

/// One cross-section of a lofted shell at `z`: a rounded shape from `bottom` to `top`,
/// `halfBottom` wide (either side of x = 0) at its foot and `halfTop` at its crown.
struct LoftSection {
    float z = 0, bottom = 0, top = 1, halfBottom = 0.5f, halfTop = 0.5f;
};
/// A wheel arch: the shell's underside is lifted over a circle about (z, y).
struct Arch {
    float z = 0, y = 0, radius = 0.4f;
};
/// A closed shell swept along z through `sections` (smoothly, never past the values
/// written), with flat end caps; `squareness` 2 gives ellipses, higher values boxier
/// sections with rounded corners. Car bodies, cabins and roofs are made this way.
std::shared_ptr<MeshData> loft(std::vector<LoftSection> sections, const std::vector<Arch>& arches,
                               float squareness = 4, int rings = 48, int around = 28);

/// Turns every triangle so its front faces the side its vertex normals point to.
void orient(MeshData& mesh);
/// Appends `other`, moved by `offset`. The bounds are left as they were (a fence of a
/// thousand posts would scan its growing mesh a thousand times): computeBounds once the
/// mesh is complete.
void append(MeshData& mesh, const MeshData& other, const Vec3& offset = Vec3(0));

}  // namespace content
