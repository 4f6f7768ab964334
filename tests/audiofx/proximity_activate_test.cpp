#include "audiofx/proximity_activate.h"

#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace {

using game::ProximityActivate;

// A sign 10 m ahead of the origin with a point to look at on its face, a hint panel and an
// info panel with its icon; the viewer is the scene's camera.
const char* kSign = R"({"objects": [
  {"name": "Viewer", "rotation": [0, 180, 0], "components": [{"type": "Camera"}]},
  {"name": "Sign", "position": [0, 0, 10], "rotation": [0, 90, 0], "components": [
     {"type": "ProximityActivate", "distanceActivator": "#Sign", "lookAtActivator": "#Sign/Face",
      "distance": 12, "target": "#Panel", "infoPanel": "#Info", "infoIcon": "#Icon"}],
   "children": [{"name": "Face", "position": [0, 2, 0]}]},
  {"name": "Panel", "position": [40, 0, 0], "components": [{"type": "CanvasGroup", "alpha": 0}]},
  {"name": "Info", "components": [{"type": "CanvasGroup", "alpha": 0}]},
  {"name": "Icon", "active": false}
]})";

class ProximityActivateTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(kSign).errors, 0);
        stepFrames(1);  // start, looking away
    }
    ProximityActivate& sign() { return *engine().findFirst<ProximityActivate>(); }
    float alphaOf(const char* name) { return find(name)->getComponent<eng::CanvasGroup>()->alpha; }
    void viewerAt(eng::Vec3 p, eng::Vec3 lookingAt) {
        find("Viewer")->transform().setPosition(p);
        find("Viewer")->transform().lookAt(lookingAt);
    }
};

TEST_F(ProximityActivateTest, NearMeansCloseEnoughAndLookingAtIt) {
    struct Row {
        const char* what;
        eng::Vec3 viewer;
        eng::Vec3 looking;  // a point the viewer faces
        bool near;
    };
    // From (0, 2, 0) the face (0, 2, 10) is straight ahead; 18.2° off axis is the edge of the
    // cone (cos 0.95): 3.1 m sideways at 10 m is inside, 3.4 m outside.
    const Row rows[] = {
        {"close and facing it", {0, 2, 0}, {0, 2, 10}, true},
        {"inside the cone", {0, 2, 0}, {3.1f, 2, 10}, true},
        {"just outside the cone", {0, 2, 0}, {3.4f, 2, 10}, false},
        {"looking away", {0, 2, 0}, {0, 2, -10}, false},
        {"facing it but too far", {0, 2, -3}, {0, 2, 10}, false},
        {"facing it from 11.9 m", {0, 0, -1.9f}, {0, 2, 10}, true},
        {"the panel's point when the face is out of view", {4, 0, 4}, {40, 0, 0}, true},
        {"standing on the face looking away", {0, 2, 10}, {0, 2, 20}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        viewerAt(r.viewer, r.looking);
        EXPECT_EQ(sign().isTargetNear(), r.near);
    }
}

TEST_F(ProximityActivateTest, ThePanelFadesInOverASecondAndOutWhenTheViewerLooksAway) {
    viewerAt({0, 2, 0}, {0, 2, 10});
    stepFrames(15, 1.0 / 30);  // 0.5 s
    EXPECT_TRUE(sign().activeState);
    EXPECT_NEAR(alphaOf("Panel"), 0.5f, 1e-4f);
    stepFrames(30, 1.0 / 30);
    EXPECT_FLOAT_EQ(alphaOf("Panel"), 1.0f);  // held at full
    viewerAt({0, 2, 0}, {0, 2, -10});
    stepFrames(6, 1.0 / 30);
    EXPECT_FALSE(sign().activeState);
    EXPECT_NEAR(alphaOf("Panel"), 0.8f, 1e-4f);
    stepFrames(60, 1.0 / 30);
    EXPECT_FLOAT_EQ(alphaOf("Panel"), 0.0f);
}

TEST_F(ProximityActivateTest, SpaceTogglesTheInfoPanelWhichGoesWithTheMainPanel) {
    EXPECT_TRUE(find("Icon")->activeSelf());  // there is an info panel
    eng::ScriptedInput input(engine());
    viewerAt({0, 2, 0}, {0, 2, 10});
    stepFrames(30, 1.0 / 30);
    EXPECT_FLOAT_EQ(alphaOf("Info"), 0.0f);  // not asked for yet
    input.keyDown(eng::Key::Space);
    stepFrames(1, 1.0 / 30);
    input.keyUp(eng::Key::Space);
    EXPECT_TRUE(sign().enableInfoPanel);
    // It eases a third of the way each frame at 30 fps.
    EXPECT_NEAR(alphaOf("Info"), 1.0f / 3, 1e-4f);
    stepFrames(30, 1.0 / 30);
    EXPECT_NEAR(alphaOf("Info"), 1.0f, 1e-3f);
    // Looking away forgets the wish; the info panel eases out.
    viewerAt({0, 2, 0}, {0, 2, -10});
    stepFrames(30, 1.0 / 30);
    EXPECT_FALSE(sign().enableInfoPanel);
    EXPECT_NEAR(alphaOf("Info"), 0.0f, 1e-3f);
    // A second press while active hides it again.
    viewerAt({0, 2, 0}, {0, 2, 10});
    input.keyDown(eng::Key::Space);
    stepFrames(1, 1.0 / 30);
    input.keyUp(eng::Key::Space);
    stepFrames(1, 1.0 / 30);
    input.keyDown(eng::Key::Space);
    stepFrames(1, 1.0 / 30);
    EXPECT_FALSE(sign().enableInfoPanel);
}

TEST_F(ProximityActivateTest, TheSignTurnsToTheViewerAndBack) {
    const eng::Quat origin = find("Sign")->transform().rotation();
    viewerAt({0, 2, 0}, {0, 2, 10});
    stepFrames(300, 1.0 / 30);  // the slerp by the frame time converges
    const eng::Vec3 toViewer = glm::normalize(eng::Vec3(0, 2, 0) - eng::Vec3(0, 0, 10));
    EXPECT_GT(glm::dot(find("Sign")->transform().forward(), toViewer), 0.999f);
    viewerAt({0, 2, 0}, {0, 2, -10});
    stepFrames(300, 1.0 / 30);
    EXPECT_GT(std::abs(glm::dot(find("Sign")->transform().rotation(), origin)), 0.9999f);
}

TEST_F(ProximityActivateTest, WithoutAnInfoPanelTheIconHidesAndSpaceDoesNothing) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Viewer", "components": [{"type": "Camera"}]},
      {"name": "Sign", "position": [0, 0, 5], "components": [
         {"type": "ProximityActivate", "distanceActivator": "#Sign", "distance": 8,
          "lookAtCamera": false, "activeState": true, "infoIcon": "#Icon",
          "target": "#Panel"}]},
      {"name": "Panel", "position": [0, 0, 5], "components": [{"type": "CanvasGroup", "alpha": 1}]},
      {"name": "Icon"}]})")
                  .errors,
              0);
    eng::Ref<eng::GameObject> icon = find("Icon");
    eng::ScriptedInput(engine()).keyDown(eng::Key::Space);
    stepFrames(3, 1.0 / 30);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_FALSE(sign().enableInfoPanel);
    // Started active and seen (the fallback test towards the panel): it stays at full.
    EXPECT_TRUE(sign().activeState);
    EXPECT_FLOAT_EQ(alphaOf("Panel"), 1.0f);
    EXPECT_EQ(find("Sign")->transform().rotation(), eng::identityQuat());
}

}  // namespace
