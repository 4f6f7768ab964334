/*
 * Builds meshes from their JSON specs and from direct calls to the builders, and checks their
 * geometry by numbers instead of by picture. The spec tests go through the scene loader: a spec is
 * wrapped in a one-object scene, and either the finished mesh or a logged error comes back. The
 * first of them holds every listed kind to the same rules for indices, normals, texture
 * coordinates, size and winding. The others look at what is particular to one builder: banking,
 * wheel arches, flat ground and scattered props. The last one feeds in broken specs and expects an
 * error that names the fault.
 */
#include "content/mesh_builder.h"
#include "content/scenery_builder.h"

#include "platform/render/mesh_assets.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

class MeshBuilderTest : public test::EngineFixture {
  protected:
    // Returns null when the scene loads with errors. The log is cleared first, so messages found
    // afterwards belong to this spec and not to an earlier one. The shared pointer keeps the mesh
    // alive independently of the scene it came from.
    std::shared_ptr<const eng::MeshData> build(const std::string& spec) {
        logs().clear();
        const auto r = loadSceneText(
            R"({"objects": [{"name": "M", "components": [{"type": "MeshRenderer", "mesh": )" +
            spec + "}]}]}");
        if (r.errors) return nullptr;
        return find("M")->getComponent<eng::MeshRenderer>()->mesh;
    }
};

// Winding: a front face has cross(b - a, c - a) against its normals (left-handed view,
// counter-clockwise front faces).
int backwardTriangles(const eng::MeshData& m) {
    int bad = 0;
    // Written as i + 2 < size so that an empty list or an incomplete last triple is never read;
    // size() - 2 would wrap round on an empty list.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const eng::Vec3 cr =
            glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle without area, such as one at a pole or a pinched edge, has no facing and is
        // passed over.
        if (glm::length(cr) < 1e-9f) continue;
        // The three normals are added so that smooth shading, where they differ, still gives one
        // direction. For corners (0, 0, 0), (1, 0, 0), (0, 1, 0) the cross product is (0, 0, 1),
        // so the normals must point towards -z.
        if (glm::dot(cr, m.normals[a] + m.normals[b] + m.normals[c]) > 0) ++bad;
    }
    return bad;
}

TEST_F(MeshBuilderTest, EveryKindBuildsAWellFormedMesh) {
    struct Case {
        const char* spec;
        // The sizes follow from the spec: kerbs of 1 on both sides of a road 10 wide make 12, a
        // half pipe of radius 4 with a floor of 4 makes 4 + 4 + 4 = 12, and a terrain of outer
        // radius 300 is 600 across.
        eng::Vec3 minSize;  // the bounds are at least this big
        bool closedConvex;  // every face looks away from the centre
    } cases[] = {
        {R"({"kind": "box", "size": [2, 1, 4]})", {2, 1, 4}, true},
        {R"({"kind": "roundedBox", "size": [2, 1, 4], "radius": 0.2})", {2, 1, 4}, true},
        {R"({"kind": "cylinder", "radius": 0.5, "height": 2})", {1, 2, 1}, true},
        {R"({"kind": "wheel", "radius": 0.35, "width": 0.25, "part": "tyre"})",
         {0.25f, 0.7f, 0.7f},
         false},
        {R"({"kind": "wheel", "part": "rim"})", {0.1f, 0.4f, 0.4f}, false},
        {R"({"kind": "ramp", "width": 4, "length": 6, "height": 1.5})", {4, 1.5f, 6}, false},
        {R"({"kind": "wedge", "width": 3, "length": 5, "height": 1})", {3, 1, 5}, true},
        {R"({"kind": "road", "points": [[0, 0, 0], [0, 0, 40], [30, 0, 60]], "width": 10, "banking": 8})",
         {30, 0.2f, 60},
         false},
        {R"({"kind": "road", "points": [[0, 0, 0], [0, 0, 40]], "width": 10, "kerbWidth": 1, "part": "kerbs"})",
         {12, 0.05f, 40},
         false},
        {R"({"kind": "loop", "radius": 7, "width": 5, "sideShift": 6})", {10, 14, 14}, false},
        {R"({"kind": "halfPipe", "radius": 4, "floorWidth": 4, "length": 20})", {12, 4, 20}, false},
        {R"({"kind": "tube", "radius": 2, "length": 10, "thickness": 0.2})", {4, 4, 10}, false},
        {R"({"kind": "loft", "sections": [[-2, 0.3, 1, 0.8, 0.7], [2, 0.3, 0.8, 0.8, 0.7]]})",
         {1.45f, 0.7f, 4},
         true},
        {R"({"kind": "terrain", "flatRadius": 100, "rise": 50, "outerRadius": 300, "height": 40})",
         {600, 40, 600},
         false},
        {R"({"kind": "scatter", "prop": "pine", "count": 20, "areas": [[0, 0, 50, 50]]})",
         {20, 6, 20},
         false},
        {R"({"kind": "scatter", "prop": "rock", "count": 20, "areas": [[0, 0, 50, 50]]})",
         {20, 0.5f, 20},
         false},
    };
    for (const Case& c : cases) {
        auto m = build(c.spec);
        ASSERT_NE(m, nullptr) << c.spec;
        ASSERT_FALSE(m->indices.empty()) << c.spec;
        EXPECT_EQ(m->normals.size(), m->positions.size()) << c.spec;
        EXPECT_EQ(m->uvs.size(), m->positions.size()) << c.spec;
        // This has to pass before the winding checks below, which use the indices to read
        // positions and normals without testing them; hence ASSERT, which ends the test.
        for (uint32_t i : m->indices)
            ASSERT_LT(i, m->positions.size()) << c.spec;
        for (auto& n : m->normals)
            ASSERT_NEAR(glm::length(n), 1, 1e-3) << c.spec;
        const eng::Vec3 size = m->boundsMax - m->boundsMin;
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(size[k] + 1e-3f, c.minSize[k]) << c.spec << " axis " << k;
        EXPECT_EQ(backwardTriangles(*m), 0) << c.spec;
        // The winding check compares triangles with their own normals, so a mesh with both turned
        // inside out would pass it. This one uses the centre of the bounds instead. It suits
        // convex shapes only, because in a hollow or bent shape a correct face may well look
        // towards the centre.
        if (c.closedConvex) {
            const eng::Vec3 centre = (m->boundsMin + m->boundsMax) * 0.5f;
            int inward = 0;
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const auto& p = m->positions;
                const eng::Vec3 a = p[m->indices[i]], b = p[m->indices[i + 1]],
                                d = p[m->indices[i + 2]];
                const eng::Vec3 cr = glm::cross(b - a, d - a);
                // The cross product of a front face points inwards, against its normal, so a
                // positive product with the direction away from the centre marks a face seen from
                // inside.
                if (glm::length(cr) > 1e-9f && glm::dot(cr, (a + b + d) / 3.0f - centre) > 0)
                    ++inward;
            }
            EXPECT_EQ(inward, 0) << c.spec << ": every face is seen from outside";
        }
    }
}

TEST_F(MeshBuilderTest, BankedRoadLeansIntoItsTurn) {
    // A right turn: the outside (left) edge of the bend rises above the inside.
    content::RoadPath p;
    // The path heads along +z and bends towards +x, all at height 0, so any difference in height
    // across the road comes from the banking.
    p.points = {{0, 0, 0}, {0, 0, 20}, {20, 0, 40}, {40, 0, 40}};
    p.width = 10;
    p.banking = 10;
    p.thickness = 0;
    auto m = content::road(p, content::RoadPart::Surface);
    // Vertices come in pairs across the road, left then right. The differences are summed because
    // the straight ends may lie level, and the sign of the total still tells which side is raised.
    float lean = 0;
    for (size_t i = 0; i + 1 < m->positions.size(); i += 2)
        lean += m->positions[i].y - m->positions[i + 1].y;
    EXPECT_GT(lean, 0);
}

TEST_F(MeshBuilderTest, LoftArchesLiftTheUndersideOverTheWheelsOnly) {
    // A car-like shell: the underside at 0.3 except over the wheel at z = 1.2, where the arch
    // (centre height 0.3, radius 0.4) lifts it to 0.7 right above the axle.
    auto m = content::loft({{-2, 0.3f, 1, 0.8f, 0.7f}, {2, 0.3f, 1, 0.8f, 0.7f}},
                           {{1.2f, 0.3f, 0.4f}}, 4, 80, 16);
    // Takes the lowest vertex in a thin slice around z. If no vertex falls in the slice the result
    // stays at 1e9, so the checks below fail instead of passing on nothing.
    auto lowestNear = [&](float z) {
        float low = 1e9f;
        for (const auto& p : m->positions)
            if (std::abs(p.z - z) < 0.03f) low = std::min(low, p.y);
        return low;
    };
    EXPECT_NEAR(lowestNear(1.2f), 0.7f, 0.03f) << "over the axle";
    EXPECT_NEAR(lowestNear(-1.0f), 0.3f, 0.01f) << "between the wheels";
    // 0.45 from the axle is just outside the arch's radius of 0.4, so the underside must already
    // be back at its own height.
    EXPECT_NEAR(lowestNear(1.2f + 0.45f), 0.3f, 0.01f) << "past the arch";
    // Sections are never overshot by the smoothing.
    EXPECT_LE(m->boundsMax.y, 1.0f + 1e-4f);
    EXPECT_LE(m->boundsMax.x, 0.8f + 1e-4f);
}

// The hills begin at 200 and have finished rising at 200 + 100 = 300. The samples at 150 and 320
// keep clear of both borders, and the loop takes them in 21 directions round the centre, so a dip
// on one side would be noticed.
TEST_F(MeshBuilderTest, TerrainIsFlatInsideAndHillyOutside) {
    content::TerrainShape t;
    t.flatRadius = 200;
    t.rise = 100;
    t.height = 50;
    for (float a = 0; a < 6.28f; a += 0.3f) {
        EXPECT_FLOAT_EQ(content::terrainHeight(t, 150 * std::cos(a), 150 * std::sin(a)), t.base);
        EXPECT_GT(content::terrainHeight(t, 320 * std::cos(a), 320 * std::sin(a)), 5) << a;
    }
}

// Trunks and crowns are separate meshes made by separate calls, so they match only if the spots
// depend on the seed and the areas and not on the kind. The kind is therefore the one field
// changed between the calls.
TEST_F(MeshBuilderTest, ScatterIsSeededAvoidsItsRectanglesAndTrunksMatchCrowns) {
    content::Scatter s;
    s.count = 200;
    s.seed = 4;
    s.areas = {{-100, -100, 100, 100}};
    s.avoid = {{-20, -100, 20, 100}};  // a lane down the middle
    s.kind = content::PropKind::PineTrunk;
    auto trunks = content::scatter(s);
    s.kind = content::PropKind::PineCrown;
    auto crowns = content::scatter(s);
    auto again = content::scatter(s);
    ASSERT_FALSE(trunks->positions.empty());
    EXPECT_EQ(crowns->positions, again->positions) << "the same seed grows the same forest";
    // Trunk bases (y = 0) stand outside the lane, at least the trunk's radius clear.
    std::vector<eng::Vec2> bases;
    for (const auto& p : trunks->positions)
        if (p.y == 0) {
            // The lane reaches from x = -20 to 20. A trunk's centre stays outside it but its base
            // ring may reach in, and half a metre is allowed for that.
            EXPECT_FALSE(std::abs(p.x) < 19.5f) << p.x;
            bases.push_back({p.x, p.z});
        }
    // Every crown stands over a trunk: the same spots whatever the kind.
    ASSERT_FALSE(bases.empty());
    int orphans = 0;
    // Each crown vertex is compared with every base vertex, so a sample of the crowns keeps the
    // work small.
    for (size_t i = 0; i < crowns->positions.size(); i += 97) {
        const auto& p = crowns->positions[i];
        float best = 1e9f;
        for (const auto& b : bases)
            best = std::min(best, glm::length(eng::Vec2(p.x, p.z) - b));
        // A crown spreads out from its trunk, so its vertices may lie up to 4 from the nearest
        // base before they count as having none.
        if (best > 4) ++orphans;
    }
    EXPECT_EQ(orphans, 0);
}

// Each spec has one fault and is paired with a fragment of the message it must log. The misspelt
// "hieght" sits inside the nested "terrain" object, which shows that unknown fields are caught
// there as well as at the top level.
TEST_F(MeshBuilderTest, BadSpecsAreErrorsNamingTheField) {
    struct Case {
        const char* spec;
        const char* message;
    } cases[] = {
        {R"({"kind": "pyramid"})", "no mesh builder \"pyramid\""},
        {R"({"size": [1, 1, 1]})", "needs \"kind\""},
        {R"({"kind": "box", "size": [1, 1]})", "size"},
        {R"({"kind": "cylinder", "radius": -1})", "\"radius\" must be above 0"},
        {R"({"kind": "road", "points": [[0, 0, 0]]})", "at least two \"points\""},
        {R"({"kind": "wheel", "part": "hubcap"})", "wheel \"part\" must be"},
        {R"({"kind": "box", "colour": 1})", "unknown field \"colour\""},
        {R"({"kind": "loft", "sections": [[0, 0, 1, 1, 1]]})", "at least two \"sections\""},
        {R"({"kind": "loft", "sections": [[0, 0, 1, 1], [1, 0, 1, 1]]})",
         "[z, bottom, top, halfBottom, halfTop]"},
        {R"({"kind": "loft", "sections": [[0, 1, 0.5, 1, 1], [1, 0, 1, 1, 1]]})",
         "top above bottom"},
        {R"({"kind": "loft", "sections": [[0, 0, 1, 1, 1], [1, 0, 1, 1, 1]], "arches": [[0, 0]]})",
         "[z, y, radius]"},
        {R"({"kind": "scatter", "prop": "palm", "areas": [[0, 0, 1, 1]]})",
         "unknown scatter \"prop\" \"palm\""},
        {R"({"kind": "scatter", "prop": "pine"})", "at least one of its \"areas\""},
        {R"({"kind": "scatter", "areas": [[0, 0, 1]]})", "is [x0, z0, x1, z1]"},
        {R"({"kind": "scatter", "areas": [[0, 0, 1, 1]], "terrain": {"hieght": 3}})",
         "unknown field \"hieght\""},
        {R"({"kind": "terrain", "flatRadius": 0})", "\"flatRadius\" must be above 0"},
    };
    for (const Case& c : cases) {
        // The build must come before the log is searched, because it clears the log and then fills
        // it with this spec's messages.
        EXPECT_EQ(build(c.spec), nullptr) << c.spec;
        EXPECT_TRUE(logs().contains(c.message)) << c.spec;
    }
}

}  // namespace
