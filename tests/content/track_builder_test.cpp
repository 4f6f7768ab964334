// The track builder through the headless engine: each piece built into its surfaces and
// colliders, rays against the built course, the tags of what it makes, and what a bad level
// file gets.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "content/track_builder.h"
#include "content/track_mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

class TrackBuilderTest : public test::EngineFixture {
  protected:
    /// Builds a level of `pieces` (JSON list items) and steps a frame so colliders are in.
    content::TrackBuilder* build(const std::string& pieces, const std::string& extra = "") {
        const std::string scene = fmt::format(
            R"({{"objects": [{{"name": "Level", "components": [{{"type": "TrackBuilder",
              "releasedLevel": 1 {} , "track": [{}]}}]}}]}})",
            extra, pieces);
        loadSceneText(scene, "Pieces");
        stepFrames(1);
        return engine().findFirst<content::TrackBuilder>();
    }
    /// The road surface under a point of the line, cast from 1 m above along the road's
    /// down (props on the road, such as kickers, are looked through).
    bool surfaceAt(const content::TrackSample& s, float across, eng::RaycastHit& hit) {
        const eng::Vec3 from = s.p + s.right() * across + s.n * 1.0f;
        bool found = false;
        for (auto& h : eng::Physics::raycastAll(from, -s.n, 3, eng::Physics::kAllLayers,
                                                eng::QueryTriggers::Ignore)) {
            const std::string& n = h.collider->gameObject().name();
            if ((n == "Road" || n == "Kerbs" || n == "Walls") && (!found || h.distance < hit.distance)) {
                hit = h;
                found = true;
            }
        }
        return found;
    }
};

struct PieceCase {
    const char* name;
    const char* piece;
};

class PieceTable : public TrackBuilderTest, public ::testing::WithParamInterface<PieceCase> {};

// Every point of the line, at the centre and near both edges, has road under it at the
// line's own height: the collider follows the drawn surface, and the pieces meet without a
// gap or a step where a wheel could catch.
TEST_P(PieceTable, RoadUnderEveryPointOfTheLine) {
    auto* track = build(std::string(R"({"type": "straight", "length": 20}, )") +
                        GetParam().piece + R"(, {"type": "straight", "length": 20})");
    ASSERT_NE(track, nullptr);
    const auto& plan = track->plan();
    ASSERT_TRUE(plan.errors.empty()) << plan.errors.front();
    int checked = 0;
    for (size_t i = 0; i < plan.line.size(); ++i) {
        const auto& s = plan.line[i];
        if (!s.surface) continue;
        // A centimetre on, off the shared edge of two pieces (a ray exactly along a mesh's
        // edge may slip between its triangles); the ends of the course and a landing's front
        // edge just inside them.
        content::TrackSample at = s;
        at.p += s.t * 0.01f;
        if (i + 1 == plan.line.size() || !plan.line[i + 1].surface) at.p -= s.t * 0.06f;
        if (i == 0 || !plan.line[i - 1].surface) at.p += s.t * 0.05f;
        for (float f : {-0.45f, 0.013f, 0.45f}) {
            eng::RaycastHit hit;
            ASSERT_TRUE(surfaceAt(at, f * s.width, hit))
                << fmt::format("no road at {:.1f} m, {:.1f} m across", s.s, f * s.width);
            EXPECT_NEAR(hit.distance, 1.0f, 0.03f)
                << fmt::format("step at {:.1f} m, {:.1f} m across: {:.3f} m to {}", s.s,
                               f * s.width, hit.distance, hit.collider->gameObject().path());
            EXPECT_EQ(hit.collider->gameObject().tag(), "Road");
            ++checked;
        }
        // No kinks: neighbouring samples are close and turn little.
        if (i > 0 && plan.line[i - 1].surface) {
            const auto& p = plan.line[i - 1];
            EXPECT_LT(glm::length(s.p - p.p), 1.05f) << s.s;
            EXPECT_GT(glm::dot(s.t, p.t), std::cos(glm::radians(6.0f))) << s.s;
            EXPECT_GT(glm::dot(s.n, p.n), std::cos(glm::radians(6.0f))) << s.s;
        }
    }
    EXPECT_GT(checked, 60);
    // The course ends where it should: a finish volume and a wall after the run-out.
    EXPECT_NE(find("Level/Built/Finish"), nullptr);
    EXPECT_NE(find("Level/Built/Start"), nullptr);
}

// Each surface's collider is its drawn mesh.
TEST_P(PieceTable, CollidersAreTheDrawnMeshes) {
    build(GetParam().piece);
    int surfaces = 0;
    for (auto* r : engine().findAll<eng::MeshRenderer>()) {
        const std::string& n = r->gameObject().name();
        if (n != "Road" && n != "Kerbs" && n != "Walls" && n != "Rails") continue;
        ++surfaces;
        ASSERT_NE(r->gameObject().getComponent<eng::Collider>(), nullptr) << n;
        EXPECT_EQ(r->gameObject().tag(), n == "Rails" ? "Obstacle" : "Road") << n;
        // Rays onto the middles of drawn triangles meet this very collider there.
        const auto& mesh = *r->mesh;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3 * 37) {
            const eng::Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                            c = mesh.positions[mesh.indices[t + 2]];
            const eng::Vec3 cr = glm::cross(b - a, c - a);
            if (glm::length(cr) < 1e-4f) continue;
            const eng::Vec3 n = glm::normalize(cr), mid = (a + b + c) / 3.0f;
            bool found = false;
            for (float side : {1.0f, -1.0f})
                for (auto& hit : eng::Physics::raycastAll(mid + n * side * 0.5f, -n * side, 1.0f))
                    if (&hit.collider->gameObject() == &r->gameObject() &&
                        std::abs(hit.distance - 0.5f) < 0.01f)
                        found = true;
            EXPECT_TRUE(found) << r->gameObject().path() << " triangle " << t / 3;
        }
    }
    EXPECT_GT(surfaces, 0);
}

// The road's u runs from one edge (0) to the other (1) whatever the piece's width, so the
// paint of its texture (edge lines, centre dashes) lies on the edges and the middle.
TEST_P(PieceTable, RoadTextureSpansTheRoadsWidth) {
    build(GetParam().piece);
    int roads = 0;
    for (auto* r : engine().findAll<eng::MeshRenderer>()) {
        if (r->gameObject().name() != "Road") continue;
        ++roads;
        float lo = 1e9f, hi = -1e9f;
        for (const auto& uv : r->mesh->uvs) {
            lo = std::min(lo, uv.x);
            hi = std::max(hi, uv.x);
        }
        EXPECT_FLOAT_EQ(lo, 0) << r->gameObject().path();
        EXPECT_FLOAT_EQ(hi, 1) << r->gameObject().path();
    }
    EXPECT_GT(roads, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceTable,
    ::testing::Values(
        PieceCase{"Straight", R"({"type": "straight", "length": 40})"},
        PieceCase{"Slope", R"({"type": "slope", "length": 50, "rise": 6})"},
        PieceCase{"CurveRight", R"({"type": "curve", "angle": 90, "radius": 30})"},
        PieceCase{"CurveLeftClimbing", R"({"type": "curve", "angle": -120, "radius": 25, "rise": 5})"},
        PieceCase{"BankedTurn", R"({"type": "curve", "angle": 90, "radius": 30, "bank": 20})"},
        PieceCase{"WallRide", R"({"type": "wall", "angle": -150, "radius": 35})"},
        PieceCase{"Jump", R"({"type": "jump", "gap": 12, "drop": 2})"},
        PieceCase{"Kicker", R"({"type": "kicker"})"},
        PieceCase{"Loop", R"({"type": "loop", "radius": 9})"},
        PieceCase{"HalfPipe", R"({"type": "halfpipe", "length": 40, "wall": 3})"},
        PieceCase{"Beam", R"({"type": "beam", "length": 40})"},
        PieceCase{"Bridge", R"({"type": "bridge", "length": 40, "rise": 3})"},
        PieceCase{"Narrowing", R"({"type": "straight", "length": 40, "width": 5})"},
        PieceCase{"Slalom", R"({"type": "props", "length": 80, "kind": "posts"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackBuilderTest, PropsAndRailsCarryTheirTags) {
    build(R"({"type": "props", "length": 60, "kind": "cones", "count": 4},
             {"type": "props", "length": 60, "kind": "blocks", "pattern": "wall", "count": 3},
             {"type": "bridge", "length": 30}, {"type": "kicker"})");
    int loose = 0, harmless = 0, hazards = 0;
    for (auto* o : engine().findAllWithTag("VeryLightObjects")) {
        EXPECT_NE(o->getComponent<eng::Rigidbody>(), nullptr) << o->name();
        ++loose;
    }
    for (auto* o : engine().findAllWithTag("Obstacle")) {
        EXPECT_EQ(o->getComponent<eng::Rigidbody>(), nullptr) << o->name();
        EXPECT_NE(o->getComponent<eng::Collider>(), nullptr) << o->name();
        ++harmless;
    }
    // Fixed blocks keep the default tag: striking one damages the car.
    for (auto* c : engine().findAll<eng::Collider>()) {
        const eng::GameObject& o = c->gameObject();
        if (o.name().rfind("Block", 0) != 0) continue;
        EXPECT_EQ(o.tag(), "Untagged") << o.name();
        EXPECT_EQ(o.getComponent<eng::Rigidbody>(), nullptr) << o.name();
        ++hazards;
    }
    EXPECT_EQ(loose, 4);
    EXPECT_GE(hazards, 3);   // the block wall
    EXPECT_GE(harmless, 2);  // the bridge's rails, the end wall
    ASSERT_NE(find("Level/Built/Kicker 1"), nullptr);  // the kicker is driven on
    EXPECT_EQ(find("Level/Built/Kicker 1")->tag(), "Road");
}

TEST_F(TrackBuilderTest, WallsAroundASlalomLeaveTheLineClear) {
    // The line weaves through the gaps: a sphere the car's size swept along it meets no
    // obstacle.
    auto* track = build(R"({"type": "props", "length": 90, "kind": "blocks", "pattern": "wall",
                            "count": 4},
                           {"type": "props", "length": 90, "kind": "posts", "count": 5})");
    const auto& line = track->plan().line;
    for (size_t i = 0; i + 1 < line.size() && line[i].s < track->plan().finishS; ++i) {
        const auto a = line[i].p + line[i].right() * line[i].lane + line[i].n * 1.0f;
        const auto b = line[i + 1].p + line[i + 1].right() * line[i + 1].lane + line[i + 1].n * 1.0f;
        eng::RaycastHit hit;
        if (eng::Physics::sphereCast(a, 1.0f, glm::normalize(b - a), hit, glm::length(b - a),
                                     eng::Physics::kAllLayers, eng::QueryTriggers::Ignore)) {
            const std::string& tag = hit.collider->gameObject().tag();
            EXPECT_TRUE(tag != "Obstacle" && tag != "Untagged")
                << fmt::format("{} in the way at {:.0f} m, lane {:.1f}",
                               hit.collider->gameObject().name(), line[i].s, line[i].lane);
        }
    }
}

struct BadCase {
    const char* name;
    const char* piece;
    const char* message;
};

class BadPieces : public TrackBuilderTest, public ::testing::WithParamInterface<BadCase> {};

// A bad piece is one error line naming the file, the object and the piece; the pieces
// around it are still built.
TEST_P(BadPieces, OneErrorLineAndTheRestIsBuilt) {
    auto* track = build(std::string(R"({"type": "straight", "length": 30}, )") + GetParam().piece +
                        R"(, {"type": "curve", "angle": 45, "radius": 30})");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(logs().count(eng::log::Level::Error), 1);
    EXPECT_EQ(logs().count(eng::log::Level::Error, "piece 2 ("), 1);
    EXPECT_EQ(logs().count(eng::log::Level::Error, GetParam().message), 1);
    EXPECT_EQ(logs().count(eng::log::Level::Error, "Pieces"), 1);  // the file
    // The straight, the curve and the run-out.
    EXPECT_EQ(track->plan().parts.size(), 3u);
    EXPECT_NE(find("Level/Built/Finish"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadPieces,
    ::testing::Values(
        BadCase{"UnknownType", R"({"type": "lopp", "radius": 8})", "unknown piece type"},
        BadCase{"MissingField", R"({"type": "curve", "angle": 90})", "missing field \"radius\""},
        BadCase{"WrongType", R"({"type": "straight", "length": "long"})",
                "\"length\" must be a number"},
        BadCase{"OutOfRange", R"({"type": "loop", "radius": -3})", "\"radius\" must be"},
        BadCase{"UnknownField", R"({"type": "straight", "length": 10, "lenght": 3})",
                "unknown field \"lenght\""},
        BadCase{"NoType", R"({"length": 10})", "missing field \"type\""},
        BadCase{"NotAnObject", R"(42)", "a piece must be an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackBuilderTest, ALevelWithoutAnyGoodPieceIsReportedAsHavingNoFinish) {
    build(R"({"type": "nothing"})");
    EXPECT_EQ(logs().count(eng::log::Level::Error, "has no finish"), 1);
    EXPECT_EQ(find("Level/Built/Finish"), nullptr);
}

TEST_F(TrackBuilderTest, ThePlayerStartsOnTheStartFacingTheCourse) {
    const std::string scene = R"({"objects": [
      {"name": "Player", "tag": "Player", "position": [50, 9, 50]},
      {"name": "Level", "rotation": [0, 90, 0], "components": [{"type": "TrackBuilder",
        "track": [{"type": "straight", "length": 40}]}]}]})";
    loadSceneText(scene, "Start");
    stepFrames(1);
    auto* player = find("Player");
    auto* track = engine().findFirst<content::TrackBuilder>();
    const eng::Vec3 start = track->toWorld(track->plan().start);
    EXPECT_NEAR(glm::length(player->transform().position() - start), 0.45f, 0.01f);
    // The level is turned a quarter right: the course and the car head along +x.
    EXPECT_NEAR(player->transform().forward().x, 1, 1e-4f);
}

TEST_F(TrackBuilderTest, JumpsAndLoopsPlanTheirSpeedWithAMargin) {
    auto* track = build(R"({"type": "straight", "length": 80}, {"type": "jump", "gap": 14},
                           {"type": "straight", "length": 80}, {"type": "loop", "radius": 9})");
    const auto& line = track->plan().line;
    float lipSpeed = 0, loopSpeed = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        if (!line[i].surface && line[i - 1].surface) lipSpeed = line[i - 1].speed;
        if (line[i].loop && !line[i - 1].loop) loopSpeed = line[i].speed;
    }
    // A point launched at the planned run-up speed (less what the kicker's climb costs)
    // clears the gap with room; the loop's entry beats √(5 g r) with room.
    EXPECT_GT(lipSpeed, 14);
    EXPECT_GT(loopSpeed, 1.15f * std::sqrt(5 * 9.81f * 9));
    for (auto& w : track->plan().warnings)
        ADD_FAILURE() << w;
}

}  // namespace
