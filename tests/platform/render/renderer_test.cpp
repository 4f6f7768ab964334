/*
 * Runs the renderer without a window and checks that a frame still does its bookkeeping: debug
 * lines are cleared and statistics are counted, while overlay passes and screenshots are refused.
 * The second test loads the whole test track, drives the car and inspects the scene's meshes.
 */
#include "platform/render/renderer.h"

#include "platform/core/debug_draw.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/input/scripted_input.h"
#include "support/engine_fixture.h"

namespace {

class RendererTest : public test::EngineFixture {};

TEST_F(RendererTest, HeadlessFramesClearDebugLinesAndNeverCallOverlays) {
    auto* r = eng::Renderer::of(engine());
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->windowed());
    int calls = 0;
    const int id = r->addOverlayPass([&](int, int) { ++calls; });
    // The line is queued before the frame, so an empty list afterwards shows that the frame
    // dropped it though nothing was drawn.
    eng::DebugDraw::line({0, 0, 0}, {1, 0, 0}, {});
    stepFrames(1);
    EXPECT_TRUE(eng::DebugDraw::lines().empty());
    EXPECT_EQ(calls, 0);
    r->removeOverlayPass(id);
    EXPECT_FALSE(r->requestScreenshot("/tmp/never.png"));
}

TEST_F(RendererTest, TheTestTrackLoadsCleanAndItsEffectsRunHeadless) {
    loadAssetScene("TestTrack");
    eng::ScriptedInput(engine()).setAxisRaw("Vertical", 1);  // the player drives off
    stepSeconds(1);
    auto* r = eng::Renderer::of(engine());
    EXPECT_GT(r->stats().meshRenderers, 30);
    EXPECT_GT(r->stats().particles, 0) << "the exhaust smokes";
    auto* exhaust = find("Player/Exhaust")->getComponent<eng::ParticleSystem>();
    EXPECT_TRUE(exhaust->isPlaying());
    // The bound is z = -57, one unit past -58, so the car must have really moved.
    EXPECT_GT(find("Player")->transform().position().z, -58 + 1) << "the car drives off";
    // Every mesh of the track has a normal and a UV per position.
    for (auto* m : engine().findAll<eng::MeshRenderer>()) {
        // A null mesh has to end the test here, because the next checks read through it.
        ASSERT_NE(m->mesh, nullptr) << m->gameObject().path();
        EXPECT_EQ(m->mesh->normals.size(), m->mesh->positions.size()) << m->gameObject().path();
        EXPECT_EQ(m->mesh->uvs.size(), m->mesh->positions.size()) << m->gameObject().path();
    }
}

}  // namespace
