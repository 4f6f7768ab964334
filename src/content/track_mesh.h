#pragma once
// The meshes of one part of a track plan, in world space (the builder's objects sit at the
// origin). Surfaces are swept along the part's samples: the rows of one part share the
// join rows of its neighbours, so two parts meet edge to edge without a gap or a step.
#include <memory>

#include "content/track_plan.h"
#include "platform/data/mesh_data.h"

namespace content {

enum class TrackSurface {
    Road,   ///< the driven surface between the kerbs
    Kerbs,  ///< the striped bands along both edges, level with the road
    Walls,  ///< the curved walls of a half-pipe
    Slab,   ///< the sides and underside (drawn, not collided with)
    Rails,  ///< low barriers outside both edges
};

/// The mesh of one surface of `part`; null when the part has none of it.
std::shared_ptr<eng::MeshData> trackMesh(const TrackPlan& plan, const TrackPart& part,
                                         TrackSurface surface);

/// Width of a kerb band, metres.
constexpr float kKerbWidth = 0.7f;
/// Height of a rail above the road, metres.
constexpr float kRailHeight = 0.8f;

}  // namespace content
