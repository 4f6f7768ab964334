// The effect helpers where the player meets them: the landing pads that materialise with
// their dust on the jumps of TestTrack and Training2, and the kicker's hint on TestTrack,
// which shows while the car heads for the kicker and goes once it is past.
#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace {

class TrackEffects : public test::EngineFixture,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(TrackEffects, TheLandingPadMaterialisesWithItsDust) {
    loadAssetScene(GetParam());
    eng::Ref<eng::GameObject> pad = find("Landing Zone");
    ASSERT_TRUE(pad);
    auto cutoff = [&] {
        return pad->getComponent<eng::MeshRenderer>()->instanceMaterial().getFloat("_cutoff", -1);
    };
    stepSeconds(1.0);
    EXPECT_NEAR(cutoff(), 0.5f, 0.05f);  // half way in
    stepSeconds(1.5);
    EXPECT_FLOAT_EQ(cutoff(), 0.0f);  // whole, resting
    int dust = 0;
    for (auto* ps : pad->getComponentsInChildren<eng::ParticleSystem>()) dust += ps->particleCount();
    EXPECT_GT(dust, 20);
    stepSeconds(0.6);
    EXPECT_GT(cutoff(), 0.8f);  // the next pass began
}

INSTANTIATE_TEST_SUITE_P(Scenes, TrackEffects, ::testing::Values("TestTrack", "Training2"),
                         [](const auto& info) { return std::string(info.param); });

class KickerHint : public test::EngineFixture {};

TEST_F(KickerHint, ShowsWhileTheCarHeadsForTheKickerAndGoesAfter) {
    loadAssetScene("TestTrack");
    eng::GameObject* player = find("Player");
    auto* hint = find("Hints/Kicker Hint")->getComponent<eng::CanvasGroup>();
    player->transform().setPositionAndRotation({-35.2f, 0.3f, 20}, eng::identityQuat());
    stepSeconds(1, 0.02);
    EXPECT_FLOAT_EQ(hint->alpha, 0.0f);  // far off
    eng::ScriptedInput(engine()).setAxisRaw("Vertical", 1);
    float shownBefore = 0, lastAfter = 1;
    for (int i = 0; i < 1500 && player->transform().position().z < 170; ++i) {
        stepFrames(1, 0.02);
        const float z = player->transform().position().z;
        if (z < 100) shownBefore = std::max(shownBefore, hint->alpha);
        lastAfter = hint->alpha;
    }
    EXPECT_GT(player->transform().position().z, 170) << "the car did not get past the kicker";
    EXPECT_GT(shownBefore, 0.9f);
    EXPECT_FLOAT_EQ(lastAfter, 0.0f);
}

}  // namespace
