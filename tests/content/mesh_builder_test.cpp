#include "content/mesh_builder.h"

#include "platform/render/mesh_assets.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

class MeshBuilderTest : public test::EngineFixture {
  protected:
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
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const eng::Vec3 cr =
            glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::length(cr) < 1e-9f) continue;
        if (glm::dot(cr, m.normals[a] + m.normals[b] + m.normals[c]) > 0) ++bad;
    }
    return bad;
}

TEST_F(MeshBuilderTest, EveryKindBuildsAWellFormedMesh) {
    struct Case {
        const char* spec;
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
    };
    for (const Case& c : cases) {
        auto m = build(c.spec);
        ASSERT_NE(m, nullptr) << c.spec;
        ASSERT_FALSE(m->indices.empty()) << c.spec;
        EXPECT_EQ(m->normals.size(), m->positions.size()) << c.spec;
        EXPECT_EQ(m->uvs.size(), m->positions.size()) << c.spec;
        for (uint32_t i : m->indices)
            ASSERT_LT(i, m->positions.size()) << c.spec;
        for (auto& n : m->normals)
            ASSERT_NEAR(glm::length(n), 1, 1e-3) << c.spec;
        const eng::Vec3 size = m->boundsMax - m->boundsMin;
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(size[k] + 1e-3f, c.minSize[k]) << c.spec << " axis " << k;
        EXPECT_EQ(backwardTriangles(*m), 0) << c.spec;
        if (c.closedConvex) {
            const eng::Vec3 centre = (m->boundsMin + m->boundsMax) * 0.5f;
            int inward = 0;
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const auto& p = m->positions;
                const eng::Vec3 a = p[m->indices[i]], b = p[m->indices[i + 1]],
                                d = p[m->indices[i + 2]];
                const eng::Vec3 cr = glm::cross(b - a, d - a);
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
    p.points = {{0, 0, 0}, {0, 0, 20}, {20, 0, 40}, {40, 0, 40}};
    p.width = 10;
    p.banking = 10;
    p.thickness = 0;
    auto m = content::road(p, content::RoadPart::Surface);
    float lean = 0;
    for (size_t i = 0; i + 1 < m->positions.size(); i += 2)
        lean += m->positions[i].y - m->positions[i + 1].y;
    EXPECT_GT(lean, 0);
}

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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build(c.spec), nullptr) << c.spec;
        EXPECT_TRUE(logs().contains(c.message)) << c.spec;
    }
}

}  // namespace
