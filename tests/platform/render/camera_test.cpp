/*
 * Checks which of several cameras gets to draw, and how world points map to pixels and back, all
 * without a window. The scene's four cameras differ in depth and in being enabled or active, and
 * the tests change those states and ask again.
 */
#include "platform/render/camera.h"

#include "platform/render/renderer.h"
#include "support/engine_fixture.h"

namespace {

using eng::Camera;

class CameraTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(R"({"objects": [
            {"name": "Low", "components": [{"type": "Camera", "depth": -1}]},
            {"name": "High", "position": [0, 2, -10], "components": [{"type": "Camera", "depth": 5}]},
            {"name": "Off", "components": [{"type": "Camera", "depth": 9, "enabled": false}]},
            {"name": "Hidden", "active": false, "components": [{"type": "Camera", "depth": 10}]}]})")
                      .errors,
                  0);
    }
    Camera* cam(const char* name) {
        return engine().find(name) ? engine().find(name)->getComponent<Camera>() : nullptr;
    }
};

TEST_F(CameraTest, TheEnabledCameraWithTheHighestDepthDraws) {
    // Depths 9 and 10 are out of the running, which leaves 5 to beat -1.
    EXPECT_EQ(Camera::main(engine()), cam("High")) << "disabled and inactive cameras do not count";
    cam("Off")->setEnabled(true);
    EXPECT_EQ(Camera::main(engine()), cam("Off"));
    find("Off")->setActive(false);
    EXPECT_EQ(Camera::main(engine()), cam("High"));
    engine().destroy(find("High"));
    // The destroyed camera is given a frame to go before the next query; a negative depth then
    // still wins, being the only one left.
    stepFrames(1);
    EXPECT_EQ(Camera::main(engine()), cam("Low"));
}

TEST_F(CameraTest, WorldToScreenAndBackInPixelsFromTheBottomLeft) {
    Camera* c = cam("High");
    const glm::ivec2 size = eng::Renderer::of(engine())->drawableSize();
    EXPECT_EQ(size, glm::ivec2(1280, 720)) << "headless uses the window size it would have";
    // The camera stands at z = -10 and looks along +z, so this point is 10 units straight ahead:
    // the middle of 1280 x 720, with the distance in z.
    const eng::Vec3 ahead = c->worldToScreenPoint({0, 2, 0});
    EXPECT_NEAR(ahead.x, 640, 1e-3);
    EXPECT_NEAR(ahead.y, 360, 1e-3);
    EXPECT_NEAR(ahead.z, 10, 1e-4);
    const eng::Vec3 upRight = c->worldToScreenPoint({1, 3, 0});
    EXPECT_GT(upRight.x, 640) << "world right is screen right";
    EXPECT_GT(upRight.y, 360) << "world up is screen up";
    EXPECT_LT(c->worldToScreenPoint({0, 2, -20}).z, 0) << "behind the camera";

    // Every point on a pixel's ray must project back to that pixel, so the 7 is arbitrary. The
    // round trip alone would miss an axis flipped in both directions; the up and right checks
    // above cover that.
    for (const eng::Vec2 px : {eng::Vec2(0, 0), eng::Vec2(1280, 720), eng::Vec2(200, 600)}) {
        const eng::Ray ray = c->screenPointToRay(px);
        const eng::Vec3 back = c->worldToScreenPoint(ray.at(7));
        EXPECT_NEAR(back.x, px.x, 0.05) << px.x;
        EXPECT_NEAR(back.y, px.y, 0.05) << px.y;
    }
}

TEST_F(CameraTest, HeadlessSizeComesFromTheCommandLine) {
    restart({"--width", "640", "--height", "480"});
    EXPECT_EQ(eng::Renderer::of(engine())->drawableSize(), glm::ivec2(640, 480));
}

}  // namespace
