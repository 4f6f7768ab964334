/*
 * Builds the game's parametric meshes as plain lists of positions, normals, UVs and triangle
 * indices. Each shape fills a Builder with vertices, joins them with grid, quad or tri, and ends
 * in done(), which settles the winding and computes the bounds. Because orient derives the winding
 * from the normals, a wrong normal does not just shade badly, it turns the triangle's face away.
 * Shapes share helpers: sweepZ extrudes a profile for halfPipe and tube, slope serves ramp and
 * wedge, catmullRom smooths road and loft, and append puts the spokes and hub into a wheel.
 */
#include "content/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles; the winding is fixed afterwards by orient(), so the
// shapes below only need correct normals.
struct Builder {
    std::shared_ptr<MeshData> m = std::make_shared<MeshData>();
    // Normalises the normal, so callers may pass any length; one too short to have a direction
    // becomes straight up instead of dividing by zero. The returned index is what the triangle
    // calls expect.
    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        m->positions.push_back(p);
        const float l = glm::length(n);
        m->normals.push_back(l > 1e-8f ? n / l : Vec3(0, 1, 0));
        m->uvs.push_back(uv);
        return uint32_t(m->positions.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { m->indices.insert(m->indices.end(), {a, b, c}); }
    // The corners must go round the outline in order, either way: the quad is split along a-c, and
    // a crossed order would fold it.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    /// A flat quad from corner `o` along `u` and `v`, facing `n`; UVs in metres.
    void face(const Vec3& o, const Vec3& u, const Vec3& v, const Vec3& n) {
        const float lu = glm::length(u), lv = glm::length(v);
        const uint32_t a = vertex(o, n, {0, 0}), b = vertex(o + u, n, {lu, 0}),
                       c = vertex(o + u + v, n, {lu, lv}), d = vertex(o + v, n, {0, lv});
        quad(a, b, c, d);
    }
    /// A grid of rows × cols vertices (row-major) joined into quads; `wrap` joins the last
    /// column to the first.
    void grid(uint32_t first, int rows, int cols, bool wrap = false) {
        // Three columns make two quads a row, or three when wrapped, where c1 = (2 + 1) % 3 = 0
        // leads back to the first column.
        const int qc = wrap ? cols : cols - 1;
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c < qc; ++c) {
                const int c1 = (c + 1) % cols;
                quad(first + uint32_t(r * cols + c), first + uint32_t(r * cols + c1),
                     first + uint32_t((r + 1) * cols + c1), first + uint32_t((r + 1) * cols + c));
            }
    }
    // Call this last: orient sees only the triangles already added and needs their final normals.
    std::shared_ptr<MeshData> done(const char* name) {
        m->name = name;
        orient(*m);
        m->computeBounds();
        return m;
    }
};

// A closed strip swept along z: the profile (x, y) with its normals, from z0 to z1.
void sweepZ(Builder& b, const std::vector<Vec2>& profile, const std::vector<Vec2>& normals,
            float z0, float z1) {
    // Taken before any vertex is added, since grid counts its rows from here; the same pattern
    // recurs in the shapes below.
    const uint32_t first = uint32_t(b.m->positions.size());
    float along = 0;
    // Running length along the profile, used as u so that a texture keeps its scale round curves.
    std::vector<float> dist(profile.size(), 0);
    for (size_t i = 1; i < profile.size(); ++i)
        dist[i] = dist[i - 1] + glm::length(profile[i] - profile[i - 1]);
    for (float z : {z0, z1}) {
        for (size_t i = 0; i < profile.size(); ++i)
            b.vertex({profile[i].x, profile[i].y, z}, {normals[i].x, normals[i].y, 0},
                     {dist[i], z - z0});
        along += 1;
    }
    b.grid(first, 2, int(profile.size()));
}

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only steer the tangents, which are (p2 -
// p0) / 2 and (p3 - p1) / 2. For evenly spaced values 0, 1, 2, 3 and t = 0.5 it gives 1.5.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void orient(MeshData& mesh) {
    // With our left-handed view and GL's counter-clockwise front faces, a triangle faces
    // its viewer when cross(b - a, c - a) points away from that viewer, against the normal.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        const Vec3 cr = glm::cross(mesh.positions[b] - mesh.positions[a],
                                   mesh.positions[c] - mesh.positions[a]);
        // The sum lets the three corners of a smooth surface decide together. On a box's +z face
        // the cross product of X and Y points along +z, with the normal, so two indices are
        // swapped. A triangle without area gives 0 and stays as it is.
        const Vec3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::dot(cr, n) > 0) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

// Only moves the other mesh, so a caller that wants it turned must rotate positions and normals
// first. The two meshes must be different objects: the loop reads other's size while mesh grows.
void append(MeshData& mesh, const MeshData& other, const Vec3& offset) {
    // The appended indices count from other's own first vertex, so they are shifted by the number
    // of vertices already here.
    const uint32_t base = uint32_t(mesh.positions.size());
    for (size_t i = 0; i < other.positions.size(); ++i) {
        mesh.positions.push_back(other.positions[i] + offset);
        mesh.normals.push_back(i < other.normals.size() ? other.normals[i] : Vec3(0, 1, 0));
        mesh.uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0));
    }
    for (uint32_t idx : other.indices)
        mesh.indices.push_back(base + idx);
}

std::shared_ptr<MeshData> box(const Vec3& size) {
    Builder b;
    const Vec3 h = glm::abs(size) * 0.5f;
    // Full edge vectors: each face starts at a corner and spans two of them. Opposite faces can
    // use the same pair, as the winding is settled from the normal.
    const Vec3 X{size.x, 0, 0}, Y{0, size.y, 0}, Z{0, 0, size.z};
    b.face({-h.x, -h.y, h.z}, X, Y, {0, 0, 1});
    b.face({-h.x, -h.y, -h.z}, X, Y, {0, 0, -1});
    b.face({h.x, -h.y, -h.z}, Z, Y, {1, 0, 0});
    b.face({-h.x, -h.y, -h.z}, Z, Y, {-1, 0, 0});
    b.face({-h.x, h.y, -h.z}, X, Z, {0, 1, 0});
    b.face({-h.x, -h.y, -h.z}, X, Z, {0, -1, 0});
    return b.done("box");
}

std::shared_ptr<MeshData> roundedBox(const Vec3& size, float radius, int segments) {
    const Vec3 h = glm::abs(size) * 0.5f;
    // No more than half the shortest side, or the rounded corners would overlap. A radius of 0 is
    // allowed and leaves a sharp box.
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    const int seg = std::clamp(segments, 1, 16);
    // Centre of each corner's sphere part: a unit box with radius 0.1 has it at 0.4, and 0.4 + 0.1
    // reaches the face at 0.5.
    const Vec3 inner = h - Vec3(r);
    // A sphere cut into octants, each moved out to its corner: the duplicated seams between
    // octants become the flat faces.
    struct Lon {
        float a;
        float sx, sz;
    };
    struct Lat {
        float p;
        float sy;
    };
    std::vector<Lon> lons;
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= seg; ++i) {
            const float a = (float(q) + float(i) / float(seg)) * kPi * 0.5f;
            // The corner's signs come from the middle of the quarter turn, because on a seam the
            // sine or cosine is near 0 and its sign means nothing. At 90 degrees the first quarter
            // ends with sx = 1 and the second starts with sx = -1; the quad between these two
            // columns is the flat +z face.
            const float mid = (float(q) + 0.5f) * kPi * 0.5f;
            lons.push_back({a, std::cos(mid) > 0 ? 1.f : -1.f, std::sin(mid) > 0 ? 1.f : -1.f});
        }
    std::vector<Lat> lats;
    // The equator appears twice for the same reason: once at the lower corners and once at the
    // upper ones, with the upright sides stretched between them.
    for (int hsp = 0; hsp < 2; ++hsp)
        for (int j = 0; j <= seg; ++j)
            lats.push_back(
                {(float(hsp) - 1 + float(j) / float(seg)) * kPi * 0.5f, hsp == 0 ? -1.f : 1.f});
    Builder b;
    const uint32_t first = 0;
    for (size_t li = 0; li < lats.size(); ++li)
        for (size_t oi = 0; oi < lons.size(); ++oi) {
            const Vec3 d{std::cos(lats[li].p) * std::cos(lons[oi].a), std::sin(lats[li].p),
                         std::cos(lats[li].p) * std::sin(lons[oi].a)};
            const Vec3 p =
                Vec3(lons[oi].sx * inner.x, lats[li].sy * inner.y, lons[oi].sz * inner.z) + d * r;
            b.vertex(p, d,
                     {float(oi) / float(lons.size()) * (size.x + size.z) * 2,
                      float(li) / float(lats.size() - 1) * size.y});
        }
    // Wrapping joins the last quarter to the first, which closes the +x face.
    b.grid(first, int(lats.size()), int(lons.size()), true);
    // The flat top and bottom are the rectangles between the four corner points of each pole.
    for (float sy : {-1.f, 1.f}) {
        const Vec3 n{0, sy, 0};
        const float y = sy * h.y;
        const uint32_t a = b.vertex({-inner.x, y, -inner.z}, n, {0, 0}),
                       c = b.vertex({inner.x, y, -inner.z}, n, {2 * inner.x, 0}),
                       d = b.vertex({inner.x, y, inner.z}, n, {2 * inner.x, 2 * inner.z}),
                       e = b.vertex({-inner.x, y, inner.z}, n, {0, 2 * inner.z});
        b.quad(a, c, d, e);
    }
    // Drop the degenerate triangles at the poles and on zero-radius seams.
    auto& idx = b.m->indices;
    // Each pole row shrinks to four corner points, and with a radius of 0 all the curved quads
    // collapse. The cross product's length is twice the triangle's area, so such triangles are
    // left out while the vertices stay, keeping the other indices valid.
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec3 c = glm::cross(b.m->positions[idx[i + 1]] - b.m->positions[idx[i]],
                                  b.m->positions[idx[i + 2]] - b.m->positions[idx[i]]);
        if (glm::length(c) > 1e-10f) kept.insert(kept.end(), {idx[i], idx[i + 1], idx[i + 2]});
    }
    idx = std::move(kept);
    return b.done("roundedBox");
}

// Stands along y, centred on the origin.
std::shared_ptr<MeshData> cylinder(float radius, float height, int segments) {
    Builder b;
    const int seg = std::clamp(segments, 3, 256);
    const float hh = height * 0.5f;
    const uint32_t side = uint32_t(b.m->positions.size());
    for (float y : {-hh, hh})
        for (int i = 0; i <= seg; ++i) {
            const float a = float(i) / float(seg) * 2 * kPi;
            const Vec3 n{std::cos(a), 0, std::sin(a)};
            b.vertex(n * radius + Vec3(0, y, 0), n, {a * radius, y + hh});
        }
    // The first and last columns share a place but not a UV: u ends at the full circumference
    // instead of jumping back to 0, so there are seg + 1 columns and no wrap.
    b.grid(side, 2, seg + 1);
    for (float s : {-1.f, 1.f}) {
        // The caps need vertices of their own, since their normals point along y while the side's
        // point outward. The rim follows the centre directly, so rim vertex i is centre + 1 + i.
        const uint32_t centre = b.vertex({0, s * hh, 0}, {0, s, 0}, {0, 0});
        for (int i = 0; i <= seg; ++i) {
            const float a = float(i) / float(seg) * 2 * kPi;
            b.vertex({std::cos(a) * radius, s * hh, std::sin(a) * radius}, {0, s, 0},
                     {std::cos(a) * radius, std::sin(a) * radius});
        }
        for (int i = 0; i < seg; ++i)
            b.tri(centre, centre + 1 + uint32_t(i), centre + 2 + uint32_t(i));
    }
    return b.done("cylinder");
}

// The axle lies along x, with the wheel centred on the origin. Tyre and rim can be made separately
// or in one mesh, and both use the same clamped rim radius, so separately made parts still meet.
std::shared_ptr<MeshData> wheel(float radius, float width, float rimRadius, WheelPart part,
                                int segments) {
    Builder b;
    const int seg = std::clamp(segments, 6, 128);
    const float hw = width * 0.5f;
    const float rim = std::clamp(rimRadius, radius * 0.2f, radius * 0.95f);
    if (part != WheelPart::Rim) {
        // The tyre's cross-section (axial x, radial r), revolved about x.
        const float bevel = std::min(hw, (radius - rim)) * 0.45f;
        std::vector<Vec2> prof;   // (x, r)
        std::vector<Vec2> norms;  // (nx, nr)
        prof.push_back({-hw, rim});
        norms.push_back({-1, 0});
        for (int i = 0; i <= 4; ++i) {
            const float t = float(i) / 4 * kPi * 0.5f;
            // Quarter circle from the side wall up to the tread; the second loop mirrors it. With
            // radius 0.35, width 0.25 and rim radius 0.22 the bevel is min(0.125, 0.13) * 0.45 =
            // 0.056, which leaves a flat tread about 0.14 wide. The factor below one half keeps
            // the two bevels from meeting.
            prof.push_back(
                {-hw + bevel - bevel * std::cos(t), radius - bevel + bevel * std::sin(t)});
            norms.push_back({-std::cos(t), std::sin(t)});
        }
        for (int i = 0; i <= 4; ++i) {
            const float t = float(i) / 4 * kPi * 0.5f;
            prof.push_back(
                {hw - bevel + bevel * std::sin(t), radius - bevel + bevel * std::cos(t)});
            norms.push_back({std::sin(t), std::cos(t)});
        }
        prof.push_back({hw, rim});
        norms.push_back({1, 0});
        const uint32_t first = uint32_t(b.m->positions.size());
        // One row per step round the axle, the last repeating the first so that v can run on to
        // the full circumference.
        for (int s = 0; s <= seg; ++s) {
            const float a = float(s) / float(seg) * 2 * kPi;
            const float c = std::cos(a), sn = std::sin(a);
            for (size_t i = 0; i < prof.size(); ++i)
                b.vertex({prof[i].x, prof[i].y * c, prof[i].y * sn},
                         {norms[i].x, norms[i].y * c, norms[i].y * sn},
                         {float(i) / float(prof.size() - 1) * width, a * radius});
        }
        b.grid(first, seg + 1, int(prof.size()));
    }
    if (part != WheelPart::Tyre) {
        // Rim: a dished disc on each side with a raised hub and five spokes on the outside.
        const float inset = hw * 0.25f;
        for (float s : {-1.f, 1.f}) {
            // The disc sits a little inside the tyre's side, leaving room for spokes and hub: at a
            // width of 0.25 it lies at 0.094 out of 0.125.
            const float x = s * (hw - inset);
            const uint32_t centre = b.vertex({x, 0, 0}, {s, 0, 0}, {0.5f, 0.5f});
            for (int i = 0; i <= seg; ++i) {
                const float a = float(i) / float(seg) * 2 * kPi;
                b.vertex({x, std::cos(a) * rim, std::sin(a) * rim}, {s, 0, 0},
                         {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
            }
            for (int i = 0; i < seg; ++i)
                b.tri(centre, centre + 1 + uint32_t(i), centre + 2 + uint32_t(i));
            for (int k = 0; k < 5; ++k) {
                const float a = float(k) / 5 * 2 * kPi;
                auto spoke = box({inset * 0.8f, rim * 0.16f, rim * 0.9f});
                const float c = std::cos(a), sn = std::sin(a);
                for (auto& p : spoke->positions)
                    p = Vec3(p.x, p.y * c - p.z * sn, p.y * sn + p.z * c);
                // The normals must turn with the positions, or orient would judge the spoke's
                // triangles by the wrong directions.
                for (auto& n : spoke->normals)
                    n = Vec3(n.x, n.y * c - n.z * sn, n.y * sn + n.z * c);
                // The same rotation applied to a point 0.45 rim radii along z, so each 0.9 long
                // spoke runs from the axle outward. In x it rests on the disc and stands 0.8 of
                // the inset proud of it.
                const Vec3 centreOff =
                    Vec3(x + s * inset * 0.4f, -sn * rim * 0.45f, c * rim * 0.45f);
                append(*b.m, *spoke, centreOff);
            }
            auto hub = box({inset, rim * 0.35f, rim * 0.35f});
            // Reaches from the disc out to the tyre's side plane and covers the inner ends of the
            // spokes.
            append(*b.m, *hub, {x + s * inset * 0.5f, 0, 0});
        }
    }
    return b.done(part == WheelPart::Tyre ? "wheelTyre"
                                          : (part == WheelPart::Rim ? "wheelRim" : "wheel"));
}

namespace {
// Rises along z from height 0 at z = 0 to full height at z = length. The curved form follows t
// squared, so it starts level with the ground and steepens; the straight one needs a single
// segment. The length must not be 0, as the gradient divides by it.
std::shared_ptr<MeshData> slope(float width, float length, float height, int segments, bool curved,
                                const char* name) {
    Builder b;
    const int seg = curved ? std::clamp(segments, 2, 64) : 1;
    const float hw = width * 0.5f;
    auto y = [&](float t) { return height * (curved ? t * t : t); };
    // Gradient in metres per metre. A ramp 6 long and 1.5 high goes from 0 at the foot to 1.5 * 2
    // / 6 = 0.5 at the lip, and the normal there is (0, 1, -0.5) before scaling.
    auto dy = [&](float t) { return height * (curved ? 2 * t : 1) / length; };
    // The top: normals from the slope.
    const uint32_t top = uint32_t(b.m->positions.size());
    float dist = 0;
    for (int i = 0; i <= seg; ++i) {
        const float t = float(i) / float(seg);
        if (i > 0)
            dist += glm::length(Vec2(length / float(seg), y(t) - y(float(i - 1) / float(seg))));
        const Vec3 n = glm::normalize(Vec3(0, 1, -dy(t)));
        b.vertex({-hw, y(t), t * length}, n, {0, dist});  // u across 0..1, v up the slope in metres
        b.vertex({hw, y(t), t * length}, n, {1, dist});
    }
    b.grid(top, seg + 1, 2);
    // The two sides, fanned from the base line.
    for (float s : {-1.f, 1.f}) {
        for (int i = 0; i < seg; ++i) {
            const float t0 = float(i) / float(seg), t1 = float(i + 1) / float(seg);
            const Vec3 n{s, 0, 0};
            // Four separate corners per slice, reaching from the ground to the slope. In the first
            // slice the height at t0 is 0, so a and e coincide and one of its two triangles has no
            // area.
            const uint32_t a = b.vertex({s * hw, 0, t0 * length}, n, {t0 * length, 0});
            const uint32_t c = b.vertex({s * hw, 0, t1 * length}, n, {t1 * length, 0});
            const uint32_t d = b.vertex({s * hw, y(t1), t1 * length}, n, {t1 * length, y(t1)});
            const uint32_t e = b.vertex({s * hw, y(t0), t0 * length}, n, {t0 * length, y(t0)});
            b.quad(a, c, d, e);
        }
    }
    // The upright wall under the high end, then the underside.
    b.face({-hw, 0, length}, {width, 0, 0}, {0, height, 0}, {0, 0, 1});
    b.face({-hw, 0, 0}, {width, 0, 0}, {0, 0, length}, {0, -1, 0});
    return b.done(name);
}
}  // namespace

std::shared_ptr<MeshData> ramp(float width, float length, float height, int segments) {
    return slope(width, length, height, segments, true, "ramp");
}
std::shared_ptr<MeshData> wedge(float width, float length, float height) {
    return slope(width, length, height, 1, false, "wedge");
}

// Works in three steps: smooth the points into a fine line, thin it to cross-sections with a right
// and an up vector each, then lay strips of vertices along those frames. Surface and kerbs come
// from the same frames, so separately built parts line up. Fewer than two points are replaced by a
// straight 10 m piece.
std::shared_ptr<MeshData> road(const RoadPath& path, RoadPart part) {
    Builder b;
    std::vector<Vec3> pts = path.points;
    if (pts.size() < 2) pts = {Vec3(0), Vec3(0, 0, 10)};
    // Sample the smooth centre line finely, then keep cross-sections `step` metres apart.
    std::vector<Vec3> fine;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // The ends lack a neighbour, so one is mirrored through the end point: points at 0 and 50
        // get helpers at -50 and 100, and the line stays straight.
        const Vec3 p0 = i == 0 ? pts[0] * 2.0f - pts[1] : pts[i - 1];
        const Vec3 p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1] * 2.0f - pts[i];
        for (int k = 0; k < 32; ++k)
            fine.push_back(catmullRom(p0, pts[i], pts[i + 1], p3, float(k) / 32));
    }
    // Each span stops at 31/32, as its end is the next span's start; the very last point has to be
    // added by hand.
    fine.push_back(pts.back());
    const float step = std::max(0.1f, path.step);
    std::vector<Vec3> centre{fine.front()};
    std::vector<float> dist{0};
    float acc = 0;
    for (size_t i = 1; i < fine.size(); ++i) {
        acc += glm::length(fine[i] - fine[i - 1]);
        // A section is kept once at least `step` metres have passed since the last one, and the
        // final sample is kept in any case, so the last gap may be shorter. Spacing cannot be
        // finer than the samples: a 50 m span has them 1.56 m apart, whatever the step.
        if (acc - dist.back() >= step || i + 1 == fine.size()) {
            centre.push_back(fine[i]);
            dist.push_back(acc);
        }
    }
    const size_t n = centre.size();
    std::vector<Vec3> right(n), up(n);
    for (size_t i = 0; i < n; ++i) {
        // Direction from the previous section to the next, one-sided at both ends.
        const Vec3 f = glm::normalize(centre[std::min(i + 1, n - 1)] - centre[i > 0 ? i - 1 : 0]);
        Vec3 r = glm::cross(Vec3(0, 1, 0), f);
        // A vertical stretch has no sideways direction of its own, so x stands in.
        r = glm::length(r) > 1e-5f ? glm::normalize(r) : Vec3(1, 0, 0);
        // Lean into the turn: the heading change per metre sets the share of full banking.
        float bank = 0;
        // The first and last sections have no turn to measure and stay level.
        if (path.banking != 0 && i > 0 && i + 1 < n) {
            const Vec3 a = centre[i] - centre[i - 1], c = centre[i + 1] - centre[i];
            const float turn =
                std::atan2(a.z * c.x - a.x * c.z, a.x * c.x + a.z * c.z);  // + = right turn
            const float perMetre = turn / std::max(1e-3f, glm::length(c));
            // Full banking is reached at 0.05 radians per metre, a curve of 20 m radius; a 40 m
            // curve gets half of it. Tighter turns are held at the full angle.
            bank = path.banking * std::clamp(perMetre / 0.05f, -1.0f, 1.0f);
        }
        // The minus sign lowers the right edge in a right turn when the banking is positive.
        const eng::Quat q = glm::angleAxis(glm::radians(-bank), f);
        right[i] = q * r;
        up[i] = glm::cross(f, right[i]);
    }
    const float hw = path.width * 0.5f;
    if (part == RoadPart::Surface) {
        const uint32_t top = uint32_t(b.m->positions.size());
        for (size_t i = 0; i < n; ++i) {
            // The top's u runs across the road from 0 to 1 (its paint sits at the edges
            // whatever the width), v along it in metres.
            b.vertex(centre[i] - right[i] * hw, up[i], {0, dist[i]});
            b.vertex(centre[i] + right[i] * hw, up[i], {1, dist[i]});
        }
        b.grid(top, int(n), 2);
        // Sides and underside exist only for a road with thickness. Each strip has its own
        // vertices, because its normals differ from the top's along the shared edges.
        if (path.thickness > 0) {
            for (float s : {-1.f, 1.f}) {
                const uint32_t first = uint32_t(b.m->positions.size());
                for (size_t i = 0; i < n; ++i) {
                    const Vec3 edge = centre[i] + right[i] * hw * s;
                    b.vertex(edge, right[i] * s, {0, dist[i]});
                    b.vertex(edge - up[i] * path.thickness, right[i] * s,
                             {path.thickness, dist[i]});
                }
                b.grid(first, int(n), 2);
            }
            const uint32_t bottom = uint32_t(b.m->positions.size());
            for (size_t i = 0; i < n; ++i) {
                b.vertex(centre[i] - right[i] * hw - up[i] * path.thickness, -up[i], {0, dist[i]});
                b.vertex(centre[i] + right[i] * hw - up[i] * path.thickness, -up[i],
                         {path.width, dist[i]});
            }
            b.grid(bottom, int(n), 2);
        }
        return b.done("road");
    }
    const float kw = std::max(0.0f, path.kerbWidth), kh = path.kerbHeight;
    // Without a kerb width the result is a mesh with no triangles.
    if (kw > 0) {
        for (float s : {-1.f, 1.f}) {
            // Top, outer and inner faces of a kerb lying along the road's edge.
            const float inner = hw, outer = hw + kw;
            struct Face {
                float a, ha, b, hb;
                bool top;
            };
            // Each face is a strip between two lines, given as distance from the centre line and
            // height above the road. The outer face runs down to the road's underside, the inner
            // one from the road surface up to the kerb's top.
            const Face faces[] = {{inner, kh, outer, kh, true},
                                  {outer, kh, outer, -path.thickness, false},
                                  {inner, 0, inner, kh, false}};
            for (const Face& fc : faces) {
                const uint32_t first = uint32_t(b.m->positions.size());
                for (size_t i = 0; i < n; ++i) {
                    // The exact comparison holds because a is a plain copy of `outer`. Multiplying
                    // by s mirrors the direction for the left kerb.
                    const Vec3 nrm = fc.top ? up[i] : right[i] * (fc.a == outer ? s : -s);
                    b.vertex(centre[i] + right[i] * (fc.a * s) + up[i] * fc.ha, nrm, {0, dist[i]});
                    b.vertex(centre[i] + right[i] * (fc.b * s) + up[i] * fc.hb, nrm, {kw, dist[i]});
                }
                b.grid(first, int(n), 2);
            }
        }
    }
    return b.done("kerbs");
}

// Starts at the origin heading along +z, climbs to twice the radius and comes back down to the
// ground, drifting along x all the way. The drift lets the exit pass the entry: a shift of 7 with
// a width of 6 leaves a 1 m gap between them.
std::shared_ptr<MeshData> loop(float radius, float width, float sideShift, int segments) {
    Builder b;
    const int seg = std::clamp(segments, 8, 512);
    const float hw = width * 0.5f, thick = 0.3f;
    for (int layer = 0; layer < 2; ++layer) {
        // Layer 0 is the driving surface (facing the loop's centre), layer 1 the outside.
        const float r = radius + (layer ? thick : 0);
        const uint32_t first = uint32_t(b.m->positions.size());
        for (int i = 0; i <= seg; ++i) {
            const float a = float(i) / float(seg) * 2 * kPi;
            // Points to the loop's centre line: straight up at the bottom (a = 0), straight down
            // at the top.
            const Vec3 inward{0, std::cos(a), -std::sin(a)};
            const Vec3 c{sideShift * float(i) / float(seg), radius - std::cos(a) * r,
                         std::sin(a) * r};
            const Vec3 n = layer ? -inward : inward;
            b.vertex(c - Vec3(hw, 0, 0), n, {0, a * radius});  // u across 0..1, v metres round
            // Both layers take v from the inner radius, so their textures stay in step despite the
            // thicker outside.
            b.vertex(c + Vec3(hw, 0, 0), n, {1, a * radius});
        }
        b.grid(first, seg + 1, 2);
    }
    // Closes the two open edges between the driving surface and the outside.
    for (float s : {-1.f, 1.f}) {
        const uint32_t first = uint32_t(b.m->positions.size());
        for (int i = 0; i <= seg; ++i) {
            const float a = float(i) / float(seg) * 2 * kPi;
            for (float r : {radius, radius + thick}) {
                const Vec3 c{sideShift * float(i) / float(seg) + s * hw, radius - std::cos(a) * r,
                             std::sin(a) * r};
                b.vertex(c, {s, 0, 0}, {r - radius, a * radius});
            }
        }
        b.grid(first, seg + 1, 2);
    }
    return b.done("loop");
}

// The cross-section is a flat floor with a quarter circle on each side, swept from z = 0 to the
// length; the floor's inner surface lies at y = 0 and the walls reach y = radius.
std::shared_ptr<MeshData> halfPipe(float radius, float floorWidth, float length, int segments) {
    Builder b;
    const int seg = std::clamp(segments, 2, 128);
    const float hf = floorWidth * 0.5f, thick = 0.25f;
    for (int layer = 0; layer < 2; ++layer) {
        const float r = radius + (layer ? thick : 0);
        std::vector<Vec2> prof, norms;
        // The order matters: this wall ends at the floor's left edge and the next begins at its
        // right edge, so the sweep itself spans the floor between these two points.
        for (int i = seg; i >= 0; --i) {  // left wall, top down
            const float t = float(i) / float(seg) * kPi * 0.5f;
            prof.push_back({-hf - std::sin(t) * r, radius - std::cos(t) * r});
            const Vec2 in{std::sin(t), std::cos(t)};
            // The outer skin is the same curve at a larger radius with its normals reversed, which
            // makes it face outward.
            norms.push_back(layer ? -in : in);
        }
        for (int i = 0; i <= seg; ++i) {  // right wall, bottom up
            const float t = float(i) / float(seg) * kPi * 0.5f;
            prof.push_back({hf + std::sin(t) * r, radius - std::cos(t) * r});
            const Vec2 in{-std::sin(t), std::cos(t)};
            norms.push_back(layer ? -in : in);
        }
        sweepZ(b, prof, norms, 0, length);
    }
    return b.done("halfPipe");
}

std::shared_ptr<MeshData> tube(float radius, float length, float thickness, int segments) {
    Builder b;
    const int seg = std::clamp(segments, 3, 256);
    // A wall as thick as the radius, or thicker, still leaves a bore of 1 cm radius.
    const float inner = std::max(0.01f, radius - std::max(0.0f, thickness));
    for (int layer = 0; layer < 2; ++layer) {
        const float r = layer ? radius : inner;
        std::vector<Vec2> prof, norms;
        for (int i = 0; i <= seg; ++i) {
            const float a = float(i) / float(seg) * 2 * kPi;
            prof.push_back({std::cos(a) * r, std::sin(a) * r});
            norms.push_back(layer ? Vec2(std::cos(a), std::sin(a))
                                  : -Vec2(std::cos(a), std::sin(a)));
        }
        sweepZ(b, prof, norms, 0, length);
    }
    // Rings between bore and outer wall close the two ends. Inner and outer vertices alternate,
    // making a grid two columns wide.
    for (float z : {0.0f, length}) {
        const Vec3 n{0, 0, z == 0 ? -1.f : 1.f};
        const uint32_t first = uint32_t(b.m->positions.size());
        for (int i = 0; i <= seg; ++i) {
            const float a = float(i) / float(seg) * 2 * kPi;
            for (float r : {inner, radius})
                b.vertex({std::cos(a) * r, std::sin(a) * r, z}, n, {a * radius, r});
        }
        b.grid(first, seg + 1, 2);
    }
    return b.done("tube");
}

}  // namespace content

namespace content {

// Makes a closed body along z from a few cross-sections: evenly spaced rings are interpolated
// between them, joined into a skin and capped at both ends. The sections come by value because
// they are sorted here, so callers may give them in any order; fewer than two yield an empty mesh.
std::shared_ptr<MeshData> loft(std::vector<LoftSection> sections, const std::vector<Arch>& arches,
                               float squareness, int rings, int around) {
    Builder b;
    std::sort(sections.begin(), sections.end(),
              [](const LoftSection& x, const LoftSection& y) { return x.z < y.z; });
    if (sections.size() < 2) return b.done("loft");
    rings = std::clamp(rings, 2, 400);
    around = std::clamp(around, 8, 128);
    // Exponent of a superellipse: squareness 2 gives 1, a plain ellipse; 4 gives 0.5, which moves
    // the point at 45 degrees from 0.71 to 0.84 of the half size and so fills out the corners; 1
    // gives a diamond.
    const float e = 2.0f / std::clamp(squareness, 1.0f, 16.0f);
    const float z0 = sections.front().z, z1 = sections.back().z;

    // Catmull-Rom through the sections, each value kept within its two neighbours so the
    // surface never bulges past what the designer wrote.
    auto at = [&](float z) {
        // Finds the pair of sections around z; the bound keeps i + 1 valid, so the last pair also
        // serves the far end.
        size_t i = 0;
        while (i + 2 < sections.size() && z > sections[i + 1].z)
            ++i;
        const LoftSection& s1 = sections[i];
        const LoftSection& s2 = sections[i + 1];
        // At either end the missing neighbour is replaced by the end section itself.
        const LoftSection& s0 = sections[i > 0 ? i - 1 : i];
        const LoftSection& s3 = sections[std::min(i + 2, sections.size() - 1)];
        const float span = std::max(1e-5f, s2.z - s1.z);
        const float t = std::clamp((z - s1.z) / span, 0.f, 1.f);
        auto mix = [&](float a0, float a1, float a2, float a3) {
            const float v = catmullRom(Vec3(a0), Vec3(a1), Vec3(a2), Vec3(a3), t).x;
            return std::clamp(v, std::min(a1, a2), std::max(a1, a2));
        };
        LoftSection s;
        s.z = z;
        s.bottom = mix(s0.bottom, s1.bottom, s2.bottom, s3.bottom);
        s.top = mix(s0.top, s1.top, s2.top, s3.top);
        s.halfBottom = mix(s0.halfBottom, s1.halfBottom, s2.halfBottom, s3.halfBottom);
        s.halfTop = mix(s0.halfTop, s1.halfTop, s2.halfTop, s3.halfTop);
        // Wheel arches lift the underside round each wheel.
        for (const Arch& a : arches) {
            const float dz = z - a.z;
            // Upper half of a circle, used only where it is higher than the underside: an arch at
            // y 0.3 with radius 0.4 lifts it to 0.7 at its centre and to 0.62 at 0.24 to either
            // side.
            if (std::abs(dz) < a.radius)
                s.bottom = std::max(s.bottom, a.y + std::sqrt(a.radius * a.radius - dz * dz));
        }
        // Keeps at least 3 cm of body above an arch that would otherwise cut through the top.
        s.bottom = std::min(s.bottom, s.top - 0.03f);
        return s;
    };
    // Angle 0 is the +x side at mid height and a quarter turn is the top. copysign restores the
    // sign that abs removes, since pow cannot raise a negative number to a fractional exponent.
    auto point = [&](const LoftSection& s, float theta) {
        const float c = std::cos(theta), sn = std::sin(theta);
        const float mid = 0.5f * (s.bottom + s.top), hh = 0.5f * (s.top - s.bottom);
        const float y = mid + hh * std::copysign(std::pow(std::abs(sn), e), sn);
        // Share of the height reached, which blends the half width from bottom to top: widths 0.8
        // and 0.6 give 0.7 halfway up.
        const float k = std::clamp((y - s.bottom) / std::max(1e-5f, s.top - s.bottom), 0.f, 1.f);
        const float hw = s.halfBottom + (s.halfTop - s.halfBottom) * k;
        return Vec3(hw * std::copysign(std::pow(std::abs(c), e), c), y, s.z);
    };

    std::vector<LoftSection> ring(size_t(rings + 1));
    // Rings are spaced evenly, not placed on the sections, so more rings are needed for arches and
    // sudden changes to show sharply.
    for (int i = 0; i <= rings; ++i)
        ring[size_t(i)] = at(z0 + (z1 - z0) * float(i) / float(rings));
    const float dTheta = 2 * kPi / float(around);
    const uint32_t first = uint32_t(b.m->positions.size());
    for (int i = 0; i <= rings; ++i) {
        const LoftSection& s = ring[size_t(i)];
        const LoftSection& prev = ring[size_t(std::max(0, i - 1))];
        const LoftSection& next = ring[size_t(std::min(rings, i + 1))];
        for (int j = 0; j < around; ++j) {
            const float th = float(j) * dTheta;
            const Vec3 p = point(s, th);
            // The normal is the cross product of two small steps over the finished surface, one
            // round the ring and one between its neighbours, so it takes arches and tapers into
            // account.
            const Vec3 tAround = point(s, th + 0.01f) - point(s, th - 0.01f);
            const Vec3 tAlong = point(next, th) - point(prev, th);
            Vec3 n = glm::cross(tAround, tAlong);
            // The cross product may point either way; comparing it with the direction from the
            // ring's middle turns it outward, which orient then relies on.
            if (glm::dot(n, p - Vec3(0, 0.5f * (s.bottom + s.top), s.z)) < 0) n = -n;
            b.vertex(p, n, {float(j) / float(around) * 4.0f, s.z});
        }
    }
    b.grid(first, rings + 1, around, true);
    // Flat caps close both ends.
    for (int end = 0; end < 2; ++end) {
        const LoftSection& s = ring[size_t(end ? rings : 0)];
        const Vec3 n(0, 0, end ? 1.f : -1.f);
        const uint32_t centre = b.vertex(Vec3(0, 0.5f * (s.bottom + s.top), s.z), n, {0, 0});
        // The rim is repeated with flat normals, so the edge between skin and cap stays sharp.
        const uint32_t rim = uint32_t(b.m->positions.size());
        for (int j = 0; j < around; ++j) {
            const Vec3 p = point(s, float(j) * dTheta);
            b.vertex(p, n, {p.x, p.y});
        }
        for (int j = 0; j < around; ++j)
            b.tri(centre, rim + uint32_t(j), rim + uint32_t((j + 1) % around));
    }
    return b.done("loft");
}

}  // namespace content
