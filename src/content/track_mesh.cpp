/*
 * Turns one part of a planned track into the mesh of one requested surface. trackMesh picks the
 * surface and hands Sweep a cross-section function; Sweep::strip calls it for each sample of the
 * part, places the returned points in that sample's right and normal frame, and joins neighbouring
 * rows with quads. Several strips and caps can pile up in one Sweep, because each starts its
 * indices at the current vertex count. Sweep::done comes last and gives null if nothing was swept.
 */
#include "content/track_mesh.h"

#include <algorithm>
#include <cmath>

#include "content/mesh_builder.h"

namespace content {
namespace {

constexpr float kThickness = 0.5f;
constexpr int kWallSteps = 8;
constexpr float kWallAngle = 80;  // degrees: the top of a half-pipe wall

// One point across the road: offset to the right and up from the centre, and the surface
// normal there, both in the sample's (right, n) frame.
struct Across {
    // A sharp corner is listed twice at the same x, y with two different normals. The quad between
    // the two copies has no area, so it does no harm.
    float x, y;
    float nx, ny;
};

struct Sweep {
    std::shared_ptr<eng::MeshData> m = std::make_shared<eng::MeshData>();

    /// Rows of `cols` points, one row per sample; quads between neighbouring rows and
    /// columns. UVs: u across in metres (with `across01`, from 0 at one side to 1 at the
    /// other, so paint keeps to the edges of a road of any width), v along in metres.
    void strip(const TrackPlan& plan, const TrackPart& part,
               const std::function<std::vector<Across>(const TrackSample&)>& section,
               bool across01 = false) {
        // Taken before any vertex is added, so a second strip in the same mesh indexes its own
        // rows and not those of the first.
        const uint32_t base = uint32_t(m->positions.size());
        int cols = -1;
        for (size_t i = part.first; i <= part.last; ++i) {
            const TrackSample& s = plan.line[i];
            const Vec3 r = s.right();
            const std::vector<Across> row = section(s);
            // The first row fixes the column count. A section must return the same number of
            // points for every sample of the part, or the indices below would point into the wrong
            // rows.
            if (cols < 0) cols = int(row.size());
            float u = 0;
            for (size_t k = 0; k < row.size(); ++k) {
                if (k > 0) u += std::hypot(row[k].x - row[k - 1].x, row[k].y - row[k - 1].y);
                m->positions.push_back(s.p + r * row[k].x + s.n * row[k].y);
                m->normals.push_back(glm::normalize(r * row[k].nx + s.n * row[k].ny));
                m->uvs.push_back({u, s.s});
            }
            // By now u is the full width of the row, and only the row just added is rescaled. A
            // road with h = 4.3 has u at 0, 4.3 and 8.6, which become 0, 0.5 and 1.
            if (across01 && u > 0)
                for (size_t k = m->uvs.size() - row.size(); k < m->uvs.size(); ++k)
                    m->uvs[k].x /= u;
        }
        const int rows = int(part.last - part.first + 1);
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < cols; ++c) {
                // a and b are neighbours in this row, d and e the same columns one row further on;
                // the two triangles share the diagonal from a to e.
                const uint32_t a = base + uint32_t(r * cols + c), b = a + 1,
                               d = base + uint32_t((r + 1) * cols + c), e = d + 1;
                m->indices.insert(m->indices.end(), {a, b, e, a, e, d});
            }
    }
    /// A flat cap across the part's end row: the section's outline down to the slab's base.
    void cap(const TrackSample& s, float halfWidth, const Vec3& facing) {
        const Vec3 r = s.right();
        const Vec3 a = s.p - r * halfWidth, b = s.p + r * halfWidth;
        const Vec3 down = -s.n * kThickness;
        // The cap gets its own four vertices instead of sharing the strip's, so that all of them
        // can carry the facing normal and the end shades flat.
        const uint32_t i = uint32_t(m->positions.size());
        for (const Vec3& p : {a, b, b + down, a + down}) {
            m->positions.push_back(p);
            m->normals.push_back(facing);
            m->uvs.push_back({0, 0});
        }
        m->indices.insert(m->indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
    std::shared_ptr<eng::MeshData> done(const char* name) {
        if (m->indices.empty()) return nullptr;
        m->name = name;
        orient(*m);
        m->computeBounds();
        return m;
    }
};

// A narrow road gives up at most 15% of its width to each kerb: 3.2 m gives 0.48 m, while 10 m
// would give 1.5 m and is held to kKerbWidth. Road and Kerbs both use this value, so their edges
// coincide.
float kerbOf(const TrackPart& part, const TrackSample& s) {
    return part.kerbs ? std::min(kKerbWidth, s.width * 0.15f) : 0.0f;
}

}  // namespace

std::shared_ptr<eng::MeshData> trackMesh(const TrackPlan& plan, const TrackPart& part,
                                         TrackSurface surface) {
    // A strip needs at least two rows, and both ends must index into the plan's line.
    if (part.last <= part.first || part.last >= plan.line.size()) return nullptr;
    Sweep sw;
    switch (surface) {
        case TrackSurface::Road:
            sw.strip(plan, part, [&](const TrackSample& s) {
                const float h = s.width * 0.5f - kerbOf(part, s);
                return std::vector<Across>{{-h, 0, 0, 1}, {0, 0, 0, 1}, {h, 0, 0, 1}};
            }, true);
            return sw.done("track road");
        case TrackSurface::Kerbs:
            if (!part.kerbs) return nullptr;
            for (float side : {-1.0f, 1.0f})
                sw.strip(plan, part, [&](const TrackSample& s) {
                    const float h = s.width * 0.5f, k = kerbOf(part, s);
                    std::vector<Across> row{{side * (h - k), 0, 0, 1}, {side * h, 0, 0, 1}};
                    // Keeps the points running from left to right on the left side too, so both
                    // kerbs get the same index order.
                    if (side < 0) std::swap(row[0], row[1]);
                    return row;
                });
            return sw.done("track kerbs");
        case TrackSurface::Walls:
            if (part.profile != Profile::Pipe) return nullptr;
            for (float side : {-1.0f, 1.0f})
                sw.strip(plan, part, [&](const TrackSample& s) {
                    std::vector<Across> row;
                    const float h = s.width * 0.5f, R = part.wall;
                    for (int k = 0; k <= kWallSteps; ++k) {
                        // Nine points, 10 degrees apart, on an arc that starts level at the road's
                        // edge. With a wall of 4 m the top is about 3.9 m further out and 3.3 m
                        // up.
                        const float a = glm::radians(kWallAngle) * float(k) / kWallSteps;
                        // The wall faces the channel: its normal leans inwards as it rises.
                        row.push_back({side * (h + R * std::sin(a)), R * (1 - std::cos(a)),
                                       -side * std::sin(a), std::cos(a)});
                    }
                    if (side < 0) std::reverse(row.begin(), row.end());
                    return row;
                });
            return sw.done("track walls");
        case TrackSurface::Slab: {
            const bool pipe = part.profile == Profile::Pipe;
            // Sides and underside; a half-pipe's outer shell follows its walls.
            sw.strip(
                plan, part,
                [&](const TrackSample& s) {
                    const float h = s.width * 0.5f;
                    std::vector<Across> row;
                    if (pipe) {
                        const float R = part.wall, a = glm::radians(kWallAngle);
                        // The shell's sides stand beyond the top of the walls, so the box encloses
                        // the whole channel and not just its flat floor.
                        const float ox = h + R * std::sin(a) + kThickness * std::cos(a);
                        const float oy = R * (1 - std::cos(a)) + kThickness * std::sin(a) * 0;
                        row.push_back({-ox, oy, -1, 0});
                        row.push_back({-ox, -kThickness, -1, 0});
                        row.push_back({-ox, -kThickness, 0, -1});
                        row.push_back({ox, -kThickness, 0, -1});
                        row.push_back({ox, -kThickness, 1, 0});
                        row.push_back({ox, oy, 1, 0});
                    } else {
                        row.push_back({-h, 0, -1, 0});
                        row.push_back({-h, -kThickness, -1, 0});
                        row.push_back({-h, -kThickness, 0, -1});
                        row.push_back({h, -kThickness, 0, -1});
                        row.push_back({h, -kThickness, 1, 0});
                        row.push_back({h, 0, 1, 0});
                    }
                    return row;
                });
            const TrackSample& a = plan.line[part.first];
            const TrackSample& b = plan.line[part.last];
            // Both ends are closed whether or not another part follows; each cap faces away from
            // its own part.
            sw.cap(a, a.width * 0.5f, -a.t);
            sw.cap(b, b.width * 0.5f, b.t);
            return sw.done("track slab");
        }
        case TrackSurface::Rails: {
            if (!part.rails) return nullptr;
            const float w = 0.25f;
            for (float side : {-1.0f, 1.0f})
                sw.strip(plan, part, [&](const TrackSample& s) {
                    const float h = s.width * 0.5f;
                    // The outer face reaches down to the slab's base, so the rail also covers the
                    // side of the slab from outside.
                    const float in = side * h, out = side * (h + w);
                    // Inner face, top, outer face: a low wall just outside the edge.
                    std::vector<Across> row{{in, 0, -side, 0},
                                            {in, kRailHeight, -side, 0},
                                            {in, kRailHeight, 0, 1},
                                            {out, kRailHeight, 0, 1},
                                            {out, kRailHeight, side, 0},
                                            {out, -kThickness, side, 0}};
                    return row;
                });
            return sw.done("track rails");
        }
    }
    return nullptr;
}

}  // namespace content
