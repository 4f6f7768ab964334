#include "audiofx/spawn_effect.h"

#include <gtest/gtest.h>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"

namespace {

// A marker whose cut-off runs from 1 (hidden) down to 0 (whole) over a pass, with its
// sparkle on a child, and a neighbour drawn with the same shared material.
const char* kScene = R"({"objects": [
  {"name": "Marker", "components": [
     {"type": "MeshRenderer", "mesh": {"kind": "box"}, "material": "materials/Concrete"},
     {"type": "SpawnEffect", "fadeIn": [{"t": 0, "v": 1, "in": -1, "out": -1},
                                       {"t": 1, "v": 0, "in": -1, "out": -1}]}],
   "children": [{"name": "Sparkle", "components": [
     {"type": "ParticleSystem", "duration": 9, "loop": false, "rateOverTime": 40}]}]},
  {"name": "Neighbour", "components": [
     {"type": "MeshRenderer", "mesh": {"kind": "box"}, "material": "materials/Concrete"}]}
]})";

class SpawnEffectTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(kScene).errors, 0);
    }
    float cutoff() {
        return find("Marker")->getComponent<eng::MeshRenderer>()->instanceMaterial().getFloat(
            "_cutoff", -1);
    }
    eng::ParticleSystem& sparkle() {
        return *find("Marker/Sparkle")->getComponent<eng::ParticleSystem>();
    }
};

// Frames of a quarter second (exact in binary) with the defaults: a 2 s pass, 1 s of rest.
TEST_F(SpawnEffectTest, ThePassFollowsTheCurveRestsAndRepeats) {
    struct Row {
        int frame;  // frames stepped so far
        float cutoff;
        bool emitting;
    };
    const Row rows[] = {
        {1, 0.875f, true},   // the first frame already counts its time
        {4, 0.5f, true},     // half way through the pass
        {7, 0.125f, true},
        {10, 0.0f, false},   // the pass is over: the curve's end value, the sparkle stopped
        {12, 0.0f, false},   // still resting at 3 s
        {13, 1.0f, true},    // the next pass starts from the curve's start, sparkle again
        {14, 0.875f, true},
        {25, 0.0f, false},   // the frame that restarts counts no time, so a cycle is one
        {26, 1.0f, true},    // frame longer than pass + rest

    };
    int stepped = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "frame " << r.frame);
        stepFrames(r.frame - stepped, 0.25);
        stepped = r.frame;
        EXPECT_FLOAT_EQ(cutoff(), r.cutoff);
        EXPECT_EQ(sparkle().isEmitting(), r.emitting);
    }
    EXPECT_FLOAT_EQ(sparkle().duration, 2.0f);  // the pass length became the system's
    // Only the marker's own copy of the material dissolves.
    EXPECT_FALSE(find("Neighbour")->getComponent<eng::MeshRenderer>()->material->hasFloat("_cutoff"));
}

TEST_F(SpawnEffectTest, ItRunsOnGameTime) {
    engine().setTimeScale(0.5f);
    stepFrames(8, 0.25);  // 1 s of game time: half the pass
    EXPECT_FLOAT_EQ(cutoff(), 0.5f);
    engine().setTimeScale(0);
    stepFrames(8, 0.25);
    EXPECT_FLOAT_EQ(cutoff(), 0.5f);
}

struct PartsCase {
    const char* name;
    const char* components;
    const char* warning;  // null: no warning, the cut-off reads the curve's end
};

class SpawnEffectParts : public test::EngineFixture,
                         public ::testing::WithParamInterface<PartsCase> {};

TEST_P(SpawnEffectParts, ItWarnsAndCarriesOn) {
    ASSERT_EQ(loadSceneText(std::string(R"({"objects": [{"name": "M", "components": [)") +
                            GetParam().components + "]}]}")
                  .errors,
              0);
    stepFrames(30);
    if (GetParam().warning) {
        EXPECT_TRUE(logs().contains(GetParam().warning));
    } else {
        // Every frame starts a new pass that is over at once: the curve's end, never NaN.
        auto& mat = find("M")->getComponent<eng::MeshRenderer>()->instanceMaterial();
        EXPECT_FLOAT_EQ(mat.getFloat("_cutoff", -1), 0.25f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SpawnEffect, SpawnEffectParts,
    ::testing::Values(
        PartsCase{"NoSystem", R"({"type": "MeshRenderer", "mesh": {"kind": "box"}}, {"type": "SpawnEffect"})",
                  "finds no particle system"},
        PartsCase{"NoRenderer", R"({"type": "ParticleSystem"}, {"type": "SpawnEffect"})",
                  "has no MeshRenderer"},
        PartsCase{"PassOfNoLength",
                  R"({"type": "MeshRenderer", "mesh": {"kind": "box"}}, {"type": "ParticleSystem"},
                     {"type": "SpawnEffect", "spawnEffectTime": 0, "pause": 0,
                      "fadeIn": [[0, 1], [1, 0.25]]})",
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
