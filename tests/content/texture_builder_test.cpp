// The procedural track textures as a material in a scene loads them: the road's paint sits
// where a road of any width has its lines (the road meshes run u across from 0 to 1), and
// the ramps' chevrons point up the ramp.
#include <fmt/format.h>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

class TrackTextureTest : public test::EngineFixture {
  protected:
    std::shared_ptr<eng::Texture> load(const std::string& texture) {
        const auto r = loadSceneText(fmt::format(
            R"({{"objects": [{{"name": "M", "components": [{{"type": "MeshRenderer",
              "mesh": {{"kind": "box"}}, "material": {{"mainTexture": {}}}}}]}}]}})",
            texture));
        if (r.errors) return nullptr;
        return find("M")->getComponent<eng::MeshRenderer>()->material->mainTexture;
    }
};

// The colour at (u, v) as the mesh samples it: v = 0 is the picture's last row.
eng::Color at(const eng::Texture& t, float u, float v) {
    const int x = std::min(t.width() - 1, int(u * float(t.width())));
    const int y = std::min(t.height() - 1, int((1 - v) * float(t.height())));
    return t.pixel(x, y);
}

float grey(const eng::Color& c) {
    return (c.r + c.g + c.b) / 3;
}

TEST_F(TrackTextureTest, RoadPaintKeepsToTheEdgesAndTheDashes) {
    struct Probe {
        float u, v;
        enum { Asphalt, White, Orange } look;
    };
    struct Case {
        const char* name;
        const char* spec;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases{
        {"default", R"({"procedural": "road", "size": 128})",
         {{0.042f, 0.5f, Probe::White},   // inside the left edge
          {0.958f, 0.2f, Probe::White},   // inside the right edge
          {0.5f, 0.1f, Probe::White},     // a dash from the start of the tile
          {0.5f, 0.7f, Probe::Asphalt},   // the gap between dashes
          {0.3f, 0.1f, Probe::Asphalt},   // a lane
          {0.005f, 0.5f, Probe::Asphalt}}},  // the strip outside the line
        {"no dashes, orange centre", R"({"procedural": "road", "size": 128, "dash": 0,
          "centreColor": [1, 0.6, 0.1]})",
         {{0.5f, 0.1f, Probe::Asphalt}, {0.042f, 0.5f, Probe::White}}},
        {"solid orange centre", R"({"procedural": "road", "size": 128, "dash": 1,
          "centreColor": [1, 0.6, 0.1]})",
         {{0.5f, 0.1f, Probe::Orange}, {0.5f, 0.9f, Probe::Orange}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = load(c.spec);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->height(), 2 * t->width()) << "a tile reaches twice as far along as across";
        for (const Probe& p : c.probes) {
            const eng::Color col = at(*t, p.u, p.v);
            const std::string where = fmt::format("at u {} v {}", p.u, p.v);
            switch (p.look) {
            case Probe::Asphalt:
                EXPECT_LT(grey(col), 0.4f) << where;
                break;
            case Probe::White:
                EXPECT_GT(grey(col), 0.65f) << where;
                EXPECT_LT(std::abs(col.r - col.b), 0.1f) << where;
                break;
            case Probe::Orange:
                EXPECT_GT(col.r, col.b + 0.4f) << where;
                break;
            }
        }
    }
}

TEST_F(TrackTextureTest, ChevronsPointUpTheRamp) {
    auto t = load(R"({"procedural": "chevrons", "size": 64, "colorA": [1, 0.8, 0], "colorB": [0, 0, 0]})");
    ASSERT_NE(t, nullptr);
    // Arrows towards +v: a quarter of the way in from the edge, the pattern is where the
    // middle column was a quarter of a tile earlier (pointing back it would be later).
    int forward = 0, backward = 0, samples = 0;
    for (int k = 1; k < 10; ++k) {
        const float v = 0.1f * float(k);  // clear of the stripes' edges
        const bool side = grey(at(*t, 0.25f, v)) > 0.3f;
        forward += side == (grey(at(*t, 0.5f, std::fmod(v + 0.25f, 1.0f))) > 0.3f);
        backward += side == (grey(at(*t, 0.5f, std::fmod(v + 0.75f, 1.0f))) > 0.3f);
        ++samples;
    }
    EXPECT_EQ(forward, samples);
    EXPECT_LT(backward, samples / 2);
}

}  // namespace
