// The shortcut walks of short rays against Bullet's own: the same triangles in the same
// order from a mesh, and the same closest hit from the world, ties included.
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "platform/data/mesh_data.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_query.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "support/engine_fixture.h"

namespace {

// Records every triangle a walk hands over: its part, index and corners.
struct TriangleLog : btTriangleCallback {
    // The nine floats are the corners laid end to end, so corner k's axis a sits at v[3 * k + a].
    struct Entry {
        int part, index;
        float v[9];
        // Floats are compared by their bits rather than with ==, so 0.0 and -0.0 count as
        // different and two NaNs with the same bits count as equal. The shortcut has to give
        // exactly Bullet's corners, not merely close ones.
        bool operator==(const Entry& o) const {
            if (part != o.part || index != o.index) return false;
            for (int i = 0; i < 9; ++i)
                if (std::memcmp(&v[i], &o.v[i], sizeof(float)) != 0) return false;
            return true;
        }
    };
    std::vector<Entry> entries;
    // The corners are copied out because the pointer is only good during the callback. Entries are
    // appended as they arrive, which is what lets the comparison check order and repeats as well
    // as content.
    void processTriangle(btVector3* t, int part, int index) override {
        Entry e{part, index, {}};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                e.v[3 * k + a] = t[k][a];
        entries.push_back(e);
    }
};

// Gives triangle indices only. Two lists can therefore print alike in a failure message and still
// differ in a part number or a corner.
std::string describe(const std::vector<TriangleLog::Entry>& es) {
    std::string s;
    for (const auto& e : es)
        s += std::to_string(e.index) + " ";
    return s.empty() ? "(none)" : s;
}

// A bumpy strip of road like the car-step bench's: cells of 2 m, two triangles each.
struct RoadMesh {
    // Bullet's vertex array keeps raw pointers into these two vectors, and the shape keeps one to
    // the array. The vectors must not grow once the shape is built, and the order of the fields
    // matters: members die in reverse, so the shape goes first and the vectors last.
    std::vector<float> points;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;

    RoadMesh(int cells, int rows, float cellSize, float bump) {
        for (int z = 0; z <= rows; ++z)
            for (int x = 0; x <= cells; ++x) {
                // Centres the strip on x = 0 while z starts at 0. With 20 cells of 2 m, x runs
                // from -20 to 20.
                points.push_back(float(x) * cellSize - float(cells) * cellSize / 2);
                // The remainder is 0 to 4, so heights repeat in a fixed pattern: with a bump of
                // 0.02 they lie between 0 and 0.08, and vertex x = 1, z = 0 gets 7 % 5 = 2, or
                // 0.04.
                points.push_back(bump * float((x * 7 + z * 13) % 5));
                points.push_back(float(z) * cellSize);
            }
        for (int z = 0; z < rows; ++z)
            for (int x = 0; x < cells; ++x) {
                // i is the cell's corner at (x, z) and j the one a row further on. With 20 cells,
                // x = 3 and z = 2 give i = 2 * 21 + 3 = 45 and j = 66, hence triangles (45, 66,
                // 46) and (46, 66, 67), numbered 86 and 87 in the mesh.
                const int i = z * (cells + 1) + x, j = i + cells + 1;
                indices.insert(indices.end(), {i, j, i + 1, i + 1, j, j + 1});
            }
        btIndexedMesh part;
        part.m_numTriangles = int(indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        // Strides are in bytes, from one triangle's or vertex's start to the next.
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(points.size() / 3);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(points.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        arrays = std::make_unique<btTriangleIndexVertexArray>();
        arrays->addIndexedMesh(part, PHY_INTEGER);
        // The two flags ask for quantized boxes and for the tree to be built at once. The tree's
        // layout decides the order in which Bullet hands over triangles, which is the order the
        // cache must reproduce.
        shape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true, true);
    }
};

struct Ray {
    const char* name;
    btVector3 from, to;
};

// The caller passes the same cache for each ray, so whatever it keeps from earlier rays is put to
// the test as well.
void expectSameTriangles(eng::MeshRayCache& cache, btBvhTriangleMeshShape& shape,
                         const Ray& r) {
    TriangleLog bullet, ours;
    shape.performRaycast(&bullet, r.from, r.to);
    cache.performRaycast(shape, ours, r.from, r.to);
    EXPECT_TRUE(bullet.entries == ours.entries)
        << r.name << ": Bullet " << describe(bullet.entries) << "| ours "
        << describe(ours.entries);
}

TEST(MeshRayCacheTest, HandsOverBulletsTrianglesInItsOrder) {
    RoadMesh road(20, 60, 2.0f, 0.02f);
    eng::MeshRayCache cache;
    // Corners of the cells are at x = -20 + 2i, z = 2j; the diagonal of a cell runs from
    // (x + 2, z) to (x, z + 2).
    const Ray table[] = {
        {"a cell's interior", {0.5f, 1, 10.3f}, {0.5f, -0.5f, 10.3f}},
        {"the diagonal shared by two triangles", {1, 1, 11}, {1, -0.5f, 11}},
        {"an edge along x", {0.7f, 1, 12}, {0.7f, -0.5f, 12}},
        {"an edge along z", {2, 1, 13.1f}, {2, -0.5f, 13.1f}},
        {"a vertex", {2, 1, 14}, {2, -0.5f, 14}},
        {"from below (back faces)", {0.5f, -0.5f, 20.5f}, {0.5f, 1, 20.5f}},
        {"parallel to the road, above it", {-3, 0.5f, 30}, {-2.2f, 0.5f, 30}},
        {"along the road, through it", {-3, 0.05f, 30}, {-2.2f, 0.01f, 30.5f}},
        {"slanted, as a tilted car's wheel", {4, 0.9f, 40}, {4.6f, -0.2f, 40.4f}},
        {"starting on a flat vertex", {-20, 0, 0}, {-20, -1, 0}},
        {"beside the road", {30, 1, 10}, {30, -1, 10}},
        {"past the road's end", {0, 1, 130}, {0, -1, 130}},
        {"a long ray (the tree's own walk)", {-15, 5, 2}, {15, -1, 90}},
        {"a point", {1, 0.01f, 1}, {1, 0.01f, 1}},
    };
    for (const Ray& r : table)
        expectSameTriangles(cache, *road.shape, r);
    // Without this check the test would still pass if each ray fell back to the tree.
    EXPECT_GT(cache.cellRays(), 5u);  // the short rays took the cells, not the tree's walk

    // Wheel-like rays all over the road, on and off the grid lines.
    std::mt19937 rng(7);
    // The ranges reach 1 m beyond the road on each side, so some rays start off the mesh.
    std::uniform_real_distribution<float> x(-21, 21), z(-1, 121), tilt(-0.4f, 0.4f);
    std::uniform_int_distribution<int> onGrid(0, 3);
    for (int i = 0; i < 4000; ++i) {
        btVector3 from(x(rng), 0.9f, z(rng));
        // Moves about a quarter of the starts onto a grid line: 3.3 / 2 = 1.65 rounds to 2, giving
        // x = 4. When z is snapped too, the ray starts right above a vertex.
        if (onGrid(rng) == 0) from.setX(std::round(from.x() / 2) * 2);
        if (onGrid(rng) == 0) from.setZ(std::round(from.z() / 2) * 2);
        // Drops from 0.9 to about -0.2, past the road's whole height range of 0 to 0.08.
        const btVector3 to = from + btVector3(tilt(rng), -1.1f, tilt(rng));
        // Ray holds only a bare pointer to its name, so this string has to outlive the call below.
        const std::string name = "random ray " + std::to_string(i);
        expectSameTriangles(cache, *road.shape, {name.c_str(), from, to});
        if (::testing::Test::HasFailure()) break;
    }
}

// ---- the world's query ------------------------------------------------------------------

// A flat square of ground in cells of a metre (y = 0), a ridge beside it, and a ramp.
std::shared_ptr<eng::MeshData> groundMesh() {
    auto m = std::make_shared<eng::MeshData>();
    const int n = 8;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            // Flat for x <= 4; a ridge line along x = 6 beyond.
            const float y = x <= 4 ? 0.0f : 0.3f * float(2 - std::abs(x - 6));
            // Across a row the heights are 0 for x = 0 to 4, then 0.3, 0.6, 0.3 and 0 again at x =
            // 8.
            m->positions.push_back({float(x), y, float(z)});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t i = uint32_t(z * (n + 1) + x), j = i + uint32_t(n + 1);
            // This winding makes the flat triangles face up: (j - i) x (i + 1 - i) is +z cross +x,
            // which is +y.
            m->indices.insert(m->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
        }
    m->computeBounds();
    return m;
}

class RayQueryTest : public test::EngineFixture {
  protected:
    eng::GameObject& add(const std::string& name, const eng::Vec3& at) {
        eng::GameObject& o = engine().createObject(name);
        o.transform().setPosition(at);
        return o;
    }
    eng::BoxCollider& box(const std::string& name, const eng::Vec3& at, const eng::Vec3& size) {
        auto& b = add(name, at).addComponent<eng::BoxCollider>();
        b.size = size;
        return b;
    }
    void buildScene() {
        ASSERT_TRUE(loadSceneText(R"({"objects": []})").ok());
        add("Ground", {0, 0, 0}).addComponent<eng::MeshCollider>().setMesh(groundMesh());
        eng::GameObject& ramp = add("Ramp", {12, 0.5f, 2});
        ramp.transform().setEulerAngles({-20, 30, 5});
        ramp.addComponent<eng::MeshCollider>().setMesh(groundMesh());
        // Two boxes whose tops are one plane, overlapping where x is 20.5 .. 21.5: a tie.
        box("TwinA", {20, -0.5f, 4}, {2, 1, 8});
        // TwinA covers x from 19 to 21 and TwinB from 20.5 to 23.5, both with their top at y = 0,
        // so a ray coming down between 20.5 and 21 meets both at the same distance.
        box("TwinB", {22, -0.5f, 4}, {3, 1, 8});
        // A box whose top is the flat ground's plane (where x, z are 2 .. 3).
        box("Flush", {2.5f, -0.5f, 2.5f}, {1, 1, 1});
        // Floats at y = 0.3 to 0.5 above the flat ground, so a query that skips triggers must go
        // on to the mesh below.
        box("Trigger", {1.5f, 0.4f, 6.5f}, {1, 0.2f, 1}).isTrigger = true;
        box("Layered", {3.5f, 0.3f, 6.5f}, {1, 0.2f, 1}).gameObject().setLayer(5);
        // A steep wall: its face is a wall to a wheel, not ground.
        eng::GameObject& wall = add("Wall", {30, 0.5f, 2});
        // After the turn, the wide face's normal has an upward part of cos 75, about 0.26, which
        // is below the 0.5 the test passes to groundRay.
        wall.transform().setEulerAngles({0, 0, 75});
        wall.addComponent<eng::BoxCollider>().size = {1, 0.2f, 4};
        add("Ball", {26, 0.2f, 6}).addComponent<eng::SphereCollider>().radius = 0.5f;
        // A body of two boxes (a compound) resting on its own floor.
        box("Floor", {26, -0.5f, 1}, {4, 1, 4});
        eng::GameObject& crate = add("Crate", {26, 0.25f, 1});
        crate.addComponent<eng::Rigidbody>().mass = 20;
        crate.addComponent<eng::BoxCollider>().size = {1, 0.5f, 1};
        eng::GameObject& lid = engine().createObject("Lid", &crate.transform());
        // The lid rests on the crate's top at y = 0.5 and spans x from 26.4 to 26.8. The crate
        // ends at 26.5, so the ray at x = 26.6 can meet only the second box.
        lid.transform().setPosition({26.6f, 0.6f, 1});
        lid.addComponent<eng::BoxCollider>().size = {0.4f, 0.2f, 0.4f};
        stepFrames(3, 0.02);
    }
};

struct Cast {
    std::string name;
    eng::Vec3 from, to;
    int layerMask = eng::Physics::kAllLayers;
};

// {:a} prints floats in hexadecimal without rounding, so equal strings mean equal values to the
// last bit. A miss prints the same text whatever the hit struct holds.
std::string show(bool found, const eng::RaycastHit& h) {
    if (!found) return "no hit";
    return fmt::format("{} at {:a} ({:a} {:a} {:a}) n ({:a} {:a} {:a}){}",
                       h.collider ? h.collider->gameObject().name() : "?", h.distance, h.point.x,
                       h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z,
                       h.isTrigger ? " trigger" : "");
}

// Includes the triangle number, so a tie between two triangles of one mesh must also be settled
// the same way.
std::string show(bool found, const eng::SweepHit& h) {
    if (!found) return "no hit";
    return fmt::format("{} #{} at {:a} ({:a} {:a} {:a}) n ({:a} {:a} {:a})",
                       h.collider ? h.collider->gameObject().name() : "?", h.triangle, h.fraction,
                       h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z);
}

TEST_F(RayQueryTest, GroundRaysFindBulletsHitTiesIncluded) {
    buildScene();
    eng::PhysicsWorld& world = *eng::PhysicsWorld::of(engine());
    std::vector<Cast> casts = {
        {"a triangle's interior", {0.3f, 0.8f, 0.6f}, {0.3f, -0.3f, 0.6f}},
        {"the diagonal two flat triangles share", {0.5f, 0.8f, 1.5f}, {0.5f, -0.3f, 1.5f}},
        {"an edge along x", {1.3f, 0.8f, 2}, {1.3f, -0.3f, 2}},
        {"a vertex of six triangles", {1, 0.8f, 1}, {1, -0.3f, 1}},
        {"the ridge's top edge", {6, 1, 3.3f}, {6, -0.3f, 3.3f}},
        {"the ridge's slope", {5.4f, 1, 3.3f}, {5.4f, -0.3f, 3.3f}},
        {"from below (a back face)", {0.3f, -0.5f, 0.6f}, {0.3f, 0.5f, 0.6f}},
        {"along the flat ground", {0.2f, 0, 0.7f}, {0.9f, 0, 0.7f}},
        {"the ground flush with a box's top", {2.4f, 0.8f, 2.7f}, {2.4f, -0.3f, 2.7f}},
        {"the box's edge on a mesh edge", {3, 0.8f, 2.5f}, {3, -0.3f, 2.5f}},
        {"two boxes at one height", {21, 0.8f, 3}, {21, -0.3f, 3}},
        {"two boxes at one height, tilted", {20.8f, 0.8f, 5}, {21.2f, -0.3f, 5.2f}},
        {"starting inside a box", {21, -0.2f, 4}, {21, -2, 4}},
        {"past a trigger", {1.5f, 0.8f, 6.5f}, {1.5f, -0.3f, 6.5f}},
        {"onto a layered box", {3.5f, 0.8f, 6.5f}, {3.5f, -0.3f, 6.5f}},
        {"past a layered box", {3.5f, 0.8f, 6.5f}, {3.5f, -0.3f, 6.5f}, ~(1 << 5)},
        {"a steep wall (not ground)", {29.8f, 1.5f, 2}, {29.8f, -0.5f, 2}},
        {"a ball", {26.1f, 1, 6}, {26.1f, -0.5f, 6}},
        {"a body's first box", {25.8f, 1.2f, 1}, {25.8f, -0.2f, 1}},
        {"a body's second box", {26.6f, 1.2f, 1}, {26.6f, -0.2f, 1}},
        {"the tilted ramp", {13.5f, 3, 4}, {13.5f, -1, 4}},
        {"nothing", {60, 1, 60}, {60, -1, 60}},
        {"a long ray over everything", {-1, 2, 3}, {31, -0.5f, 5}},
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-0.5f, 31), z(-0.5f, 8.5f), tilt(-0.3f, 0.3f);
    std::uniform_int_distribution<int> onGrid(0, 2);
    for (int i = 0; i < 600; ++i) {
        eng::Vec3 from(x(rng), 1.0f, z(rng));
        // Snaps about a third of the starts to half metres, 2.6 becoming 2.5. Mesh vertices lie on
        // whole metres and several box edges on halves, so this brings rays close to ties.
        if (onGrid(rng) == 0) from.x = std::round(from.x * 2) / 2;
        if (onGrid(rng) == 0) from.z = std::round(from.z * 2) / 2;
        casts.push_back({"random " + std::to_string(i), from,
                         from + eng::Vec3(tilt(rng), -1.3f, tilt(rng))});
    }
    const eng::Vec3 up(0, 1, 0);
    size_t hits = 0;
    for (const Cast& c : casts) {
        eng::QueryFilter filter;
        filter.hitTriggers = false;
        filter.layerMask = c.layerMask;
        eng::SweepHit bullet, ours;
        // Bullet's own answer is taken first as the reference. Nothing steps the scene between the
        // two queries, so both see the same world.
        world.setRayShortcuts(false);
        const bool foundBullet = world.groundRay(c.from, c.to, filter, up, 0.5f, bullet);
        world.setRayShortcuts(true);
        world.beginRayBatch();
        const bool foundOurs = world.groundRay(c.from, c.to, filter, up, 0.5f, ours);
        world.endRayBatch();
        hits += foundBullet;
        EXPECT_EQ(show(foundBullet, bullet), show(foundOurs, ours)) << c.name;
        // Compares the object itself, where show() gives only a name. It runs on a miss too, so
        // both paths must then leave the same value here.
        EXPECT_EQ(bullet.object, ours.object) << c.name;

        // The plain closest-hit query: triggers and back faces count, any slope.
        eng::QueryFilter any;
        any.layerMask = c.layerMask;
        eng::RaycastHit plain[2];
        bool found[2];
        // The index doubles as the switch: 0 is Bullet's walk, 1 the shortcut. The loop leaves
        // shortcuts on, which is why the next cast has to turn them off again.
        for (int on = 0; on < 2; ++on) {
            world.setRayShortcuts(on == 1);
            world.beginRayBatch();
            found[on] = world.raycast(c.from, c.to, plain[on], any);
            world.endRayBatch();
        }
        EXPECT_EQ(show(found[0], plain[0]), show(found[1], plain[1])) << c.name;
    }
    // Two misses also agree, so a scene that nothing hits would pass the comparisons. With 23
    // listed and 600 random casts, at least 208 must hit.
    EXPECT_GT(hits, casts.size() / 3);
}

}  // namespace
