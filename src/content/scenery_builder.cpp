/*
 * Generates outdoor scenery as triangle meshes from parameters and a seed: a ring of hills, a
 * post-and-rail fence, and crowds of plants or rocks merged into one mesh. Small helpers append
 * vertices and indices to a mesh passed in; scatter builds each item with them in a scratch mesh,
 * then copies it, scaled and turned, into the result. terrain and scatter share one height
 * function, so items follow the same hills the ring shows. Hills and scattered items get their
 * winding from orient, which reads the vertex normals, so the helpers must supply normals that
 * point outwards.
 */
#include "content/scenery_builder.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr float kPi = 3.14159265358979f;

// A small, fast and seedable generator (splitmix-style), the same on every platform.
struct Rng {
    uint64_t s;
    explicit Rng(uint32_t seed) : s(uint64_t(seed) * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
    // Keeps the top 24 bits of the mixed state, as many as a float holds exactly, so the result is
    // at least 0 and stays below 1.
    float next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return float((z ^ (z >> 31)) >> 40) / float(1ULL << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

void addVertex(MeshData& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(glm::normalize(n));
    m.uvs.push_back(uv);
}

// A cone (or a frustum when `top` > 0) on y = y0, pointing up, with a slightly drooping
// rim; its normals lean outwards and up as a foliage tier's should.
void cone(MeshData& m, float y0, float height, float radius, float top, int seg, float twist,
          bool underside) {
    // Vertices go in pairs, rim at base + 2i and top at base + 2i + 1. The first pair is repeated
    // at i = seg so that u can run on round the whole turn instead of jumping back to 0.
    const uint32_t base = uint32_t(m.positions.size());
    const float slope = (radius - top) / height;
    for (int i = 0; i <= seg; ++i) {
        const float a = float(i) / float(seg) * 2 * kPi + twist;
        const Vec3 d{std::cos(a), 0, std::sin(a)};
        const Vec3 n = glm::normalize(d + Vec3(0, slope, 0));
        addVertex(m, d * radius + Vec3(0, y0 - 0.08f * radius, 0), n, {a * radius, 0});
        addVertex(m, d * top + Vec3(0, y0 + height, 0), n, {a * radius, height});
    }
    for (int i = 0; i < seg; ++i) {
        const uint32_t a = base + uint32_t(2 * i);
        m.indices.insert(m.indices.end(), {a, a + 2, a + 1});
        // With top = 0 the top vertices all coincide, so the second triangle of each quad would
        // have no area and is left out.
        if (top > 0) m.indices.insert(m.indices.end(), {a + 1, a + 2, a + 3});
    }
    // Underside, so the lowest tier seen from below is not hollow.
    if (!underside) return;
    // The fan needs its own copy of the rim, because the side's rim normals lean up while these
    // point straight down. Angles and droop must match the side's or a gap opens.
    const uint32_t c = uint32_t(m.positions.size());
    addVertex(m, Vec3(0, y0, 0), Vec3(0, -1, 0), {0, 0});
    for (int i = 0; i <= seg; ++i) {
        const float a = float(i) / float(seg) * 2 * kPi + twist;
        addVertex(m, Vec3(std::cos(a) * radius, y0 - 0.08f * radius, std::sin(a) * radius),
                  Vec3(0, -1, 0), {0, 0});
    }
    for (int i = 0; i < seg; ++i)
        m.indices.insert(m.indices.end(), {c, c + 1 + uint32_t(i), c + 2 + uint32_t(i)});
}

// A lumpy ball: a low sphere whose radius is jittered per vertex (rocks, bushes, crowns).
void blob(MeshData& m, const Vec3& centre, const Vec3& radii, int lat, int lon, float lumps,
          Rng& rng) {
    const uint32_t base = uint32_t(m.positions.size());
    // One value is drawn for every vertex, poles included, so the number of draws depends only on
    // lat and lon.
    std::vector<float> jitter(size_t((lat + 1) * lon));
    for (float& j : jitter)
        j = 1.0f + lumps * (rng.next() - 0.5f);
    for (int i = 0; i <= lat; ++i) {
        const float t = float(i) / float(lat) * kPi;
        for (int k = 0; k < lon; ++k) {
            const float a = float(k) / float(lon) * 2 * kPi;
            const Vec3 d{std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a)};
            // The poles share one jitter so the ball stays closed.
            const float j = (i == 0 || i == lat) ? 1.0f : jitter[size_t(i * lon + k)];
            // Dividing the direction by the radii gives the normal of the smooth ellipsoid; the
            // lumps move the vertices but do not tilt the normals.
            addVertex(m, centre + d * radii * j, d / radii, {a, t});
        }
    }
    for (int i = 0; i < lat; ++i)
        for (int k = 0; k < lon; ++k) {
            // The modulo joins the last column to the first, as a row holds lon vertices with no
            // repeated seam column.
            const uint32_t a = base + uint32_t(i * lon + k), b = base + uint32_t(i * lon + (k + 1) % lon);
            const uint32_t c = a + uint32_t(lon), d = b + uint32_t(lon);
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
}

// An open, six-sided tube narrowing to 0.6 of its radius. It has no caps: the foot is at y = 0
// and, at the sizes used below, the top ends inside the matching crown (pine trunk to 2.2, lowest
// tier from 1.6).
void trunk(MeshData& m, float radius, float height) {
    const uint32_t base = uint32_t(m.positions.size());
    constexpr int kSeg = 6;
    for (int i = 0; i <= kSeg; ++i) {
        const float a = float(i) / float(kSeg) * 2 * kPi;
        const Vec3 d{std::cos(a), 0, std::sin(a)};
        addVertex(m, d * radius, d, {a * radius, 0});
        addVertex(m, d * (radius * 0.6f) + Vec3(0, height, 0), d, {a * radius, height});
    }
    for (int i = 0; i < kSeg; ++i) {
        const uint32_t a = base + uint32_t(2 * i);
        m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
}

// Appends one item at its unscaled size, standing around the y axis. Crown and trunk are separate
// kinds with matching heights, so a change to one usually needs a change to the other.
void prop(MeshData& m, PropKind kind, Rng& shapeRng) {
    switch (kind) {
    case PropKind::PineCrown:
        for (int tier = 0; tier < 3; ++tier) {
            const float t = float(tier);
            // Tiers overlap: the first spans 1.6 to 4.8 and the second starts at 3.3. Only the
            // lowest needs an underside, as the others begin inside the tier below.
            cone(m, 1.6f + t * 1.7f, 3.2f - t * 0.45f, 2.0f - t * 0.5f, 0.0f, 7,
                 shapeRng.range(0, 1), tier == 0);
        }
        break;
    case PropKind::PineTrunk:
        trunk(m, 0.22f, 2.2f);
        break;
    case PropKind::RoundCrown:
        blob(m, Vec3(0, 4.2f, 0), Vec3(2.3f, 2.1f, 2.3f), 4, 7, 0.3f, shapeRng);
        blob(m, Vec3(0.9f, 5.4f, 0.4f), Vec3(1.5f, 1.4f, 1.5f), 3, 6, 0.3f, shapeRng);
        break;
    case PropKind::RoundTrunk:
        trunk(m, 0.28f, 3.4f);
        break;
    case PropKind::Rock:
        blob(m, Vec3(0, 0.25f, 0), Vec3(1.1f, 0.75f, 0.9f), 3, 6, 0.45f, shapeRng);
        break;
    case PropKind::Bush:
        blob(m, Vec3(0, 0.45f, 0), Vec3(0.9f, 0.7f, 0.9f), 3, 6, 0.35f, shapeRng);
        break;
    }
}

}  // namespace

// Inside flatRadius the ground is exactly base. The whole-number factors on the angle matter: they
// make the sines meet where atan2 jumps from pi to -pi, so no cliff appears there.
float terrainHeight(const TerrainShape& s, float x, float z) {
    const float r = std::sqrt(x * x + z * z);
    if (r <= s.flatRadius) return s.base;
    const float a = std::atan2(z, x);
    const float ph = float(s.seed % 997) * 0.37f;
    // Ridges along the ring (low angular frequencies) and bumps across it.
    float n = 0.55f + 0.25f * std::sin(a * 3 + ph) + 0.15f * std::sin(a * 7 - ph * 1.7f) +
              0.08f * std::sin(a * 17 + r * 0.004f + ph * 2.3f) +
              0.06f * std::sin(r * 0.011f + a * 5 + ph);
    // The sum above can fall to about 0.01, so this floor keeps a low rise in every direction.
    n = std::max(0.12f, n);
    float t = std::clamp((r - s.flatRadius) / std::max(1.f, s.rise), 0.f, 1.f);
    // Smoothstep flattens the slope at both ends of the rise: a quarter of the way out gives about
    // 0.16, halfway gives 0.5.
    t = t * t * (3 - 2 * t);
    // Farther out the hills keep climbing a little, so no valley opens onto the void.
    const float far = std::clamp((r - s.flatRadius - s.rise) / std::max(1.f, s.outerRadius), 0.f, 1.f);
    return s.base + s.height * (t * n + far * 0.8f);
}

std::shared_ptr<MeshData> terrain(const TerrainShape& s, int rings, int segments) {
    auto m = std::make_shared<MeshData>();
    m->name = "terrain";
    rings = std::clamp(rings, 2, 400);
    segments = std::clamp(segments, 8, 1024);
    // The mesh is a ring with an open middle. It starts up to 60 inside the flat radius, so its
    // inner edge lies level at base height.
    const float r0 = std::max(1.f, s.flatRadius - 60), r1 = std::max(r0 + 10, s.outerRadius);
    // Rings closer together where the hills rise, farther apart beyond.
    auto radius = [&](int i) {
        const float t = float(i) / float(rings);
        // Squaring t bunches the rings inwards: with r0 = 40, r1 = 1040 and 100 rings the first
        // gap is 0.1 and the last 19.9.
        return r0 + (r1 - r0) * t * t;
    };
    auto pos = [&](float r, float a) {
        const float x = r * std::cos(a), z = r * std::sin(a);
        return Vec3(x, terrainHeight(s, x, z), z);
    };
    for (int i = 0; i <= rings; ++i)
        for (int k = 0; k <= segments; ++k) {
            const float a = float(k) / float(segments) * 2 * kPi;
            const float r = radius(i);
            const Vec3 p = pos(r, a);
            // Normals come from the height function sampled 2 units along x and z, not from
            // neighbouring triangles, so they do not depend on ring spacing.
            const float e = 2.0f;
            const Vec3 px(p.x + e, terrainHeight(s, p.x + e, p.z), p.z);
            const Vec3 pz(p.x, terrainHeight(s, p.x, p.z + e), p.z + e);
            Vec3 n = glm::cross(pz - p, px - p);
            if (n.y < 0) n = -n;
            addVertex(*m, p, n, {p.x, p.z});
        }
    const uint32_t row = uint32_t(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < segments; ++k) {
            const uint32_t a = uint32_t(i) * row + uint32_t(k), b = a + 1, c = a + row, d = c + 1;
            m->indices.insert(m->indices.end(), {a, b, d, a, d, c});
        }
    orient(*m);
    m->computeBounds();
    return m;
}

std::shared_ptr<MeshData> fence(float length, float height, float spacing) {
    auto m = std::make_shared<MeshData>();
    m->name = "fence";
    length = std::max(0.5f, length);
    spacing = std::max(0.5f, spacing);
    const int posts = std::min(4000, int(length / spacing) + 1);
    // Centres the row of posts on z = 0: length 10 and spacing 3 give 4 posts, at -4.5, -1.5, 1.5
    // and 4.5, while the rails run the full -5 to 5.
    const float start = -0.5f * float(posts - 1) * spacing;
    const auto post = box(Vec3(0.14f, height, 0.14f));
    for (int i = 0; i < posts; ++i)
        append(*m, *post, Vec3(0, height * 0.5f, start + float(i) * spacing));
    const auto rail = box(Vec3(0.08f, 0.14f, length));
    append(*m, *rail, Vec3(0.07f, height * 0.75f, 0));
    append(*m, *rail, Vec3(0.07f, height * 0.38f, 0));
    m->computeBounds();
    return m;
}

// Matches the exact, case-sensitive name; out is written only when true is returned.
bool propKind(const std::string& name, PropKind& out) {
    static const std::pair<const char*, PropKind> kNames[] = {
        {"pine", PropKind::PineCrown}, {"pineTrunk", PropKind::PineTrunk},
        {"round", PropKind::RoundCrown}, {"roundTrunk", PropKind::RoundTrunk},
        {"rock", PropKind::Rock},        {"bush", PropKind::Bush}};
    for (auto& [n, k] : kNames)
        if (name == n) return out = k, true;
    return false;
}

// Placement draws do not depend on the kind. Two specs that differ only in kind therefore give the
// same spots, scales and turns, which puts trunks under their crowns.
std::shared_ptr<MeshData> scatter(const Scatter& spec) {
    auto m = std::make_shared<MeshData>();
    m->name = "scatter";
    float total = 0;
    for (const Area& a : spec.areas)
        total += std::max(0.f, a.x1 - a.x0) * std::max(0.f, a.z1 - a.z0);
    if (total <= 0 || spec.count <= 0) return m;
    Rng place(spec.seed);
    MeshData one;
    int made = 0;
    // Tries are bounded so an area that is mostly avoided cannot spin for ever.
    for (int tries = 0; made < spec.count && tries < spec.count * 20; ++tries) {
        // Picks an area in proportion to its size: with sizes 30 and 10, a pick of 32 passes the
        // first and lands in the second with 2 left. The last area is the fallback if rounding
        // lets the pick run past the end.
        float pick = place.next() * total;
        const Area* area = &spec.areas.back();
        for (const Area& a : spec.areas) {
            const float size = std::max(0.f, a.x1 - a.x0) * std::max(0.f, a.z1 - a.z0);
            if (pick < size) {
                area = &a;
                break;
            }
            pick -= size;
        }
        const float x = place.range(area->x0, area->x1), z = place.range(area->z0, area->z1);
        const float scale = place.range(spec.minScale, spec.maxScale);
        const float turn = place.range(0, 2 * kPi);
        // Drawn before the avoid test so that each try uses six numbers, kept or not. Changing the
        // avoid list thus leaves later candidates where they were, and the separate shape
        // generator keeps shape draws out of this sequence.
        const uint32_t shapeSeed = uint32_t(place.next() * 1e6f);
        if (std::any_of(spec.avoid.begin(), spec.avoid.end(),
                        [&](const Area& a) { return a.contains(x, z); }))
            continue;
        ++made;
        // The parts are emptied, not made anew: a forest reuses one prop's storage.
        one.positions.clear();
        one.normals.clear();
        one.uvs.clear();
        one.indices.clear();
        Rng shape(shapeSeed);
        prop(one, spec.kind, shape);
        if (made == 1) {
            // Every prop of a kind has the same size: room for the whole forest at once.
            const size_t n = size_t(spec.count);
            m->positions.reserve(n * one.positions.size());
            m->normals.reserve(n * one.positions.size());
            m->uvs.reserve(n * one.positions.size());
            m->indices.reserve(n * one.indices.size());
        }
        // The height is taken once, at the item's centre, so the item stays upright on a slope.
        // Without a ground it stands at y = 0.
        const float y = spec.ground ? terrainHeight(*spec.ground, x, z) : 0.f;
        const float c = std::cos(turn), s = std::sin(turn);
        const uint32_t base = uint32_t(m->positions.size());
        for (size_t i = 0; i < one.positions.size(); ++i) {
            // The scale is the same on all axes, so normals need only the turn about y.
            const Vec3 p = one.positions[i] * scale, n = one.normals[i];
            m->positions.push_back({x + c * p.x - s * p.z, y + p.y, z + s * p.x + c * p.z});
            m->normals.push_back({c * n.x - s * n.z, n.y, s * n.x + c * n.z});
            m->uvs.push_back(one.uvs[i]);
        }
        for (uint32_t i : one.indices)
            m->indices.push_back(base + i);
    }
    orient(*m);
    m->computeBounds();
    return m;
}

}  // namespace content
