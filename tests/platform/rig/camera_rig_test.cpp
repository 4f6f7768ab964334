// The camera rig: a virtual camera following and looking at targets with damping, and the
// brain that takes the live camera's pose.
#include <gtest/gtest.h>

#include "platform/rig/camera_brain.h"
#include "platform/rig/virtual_camera.h"
#include "support/engine_fixture.h"

namespace {

// The car sits at the origin with its LookPoint 1 up and 2 ahead. Chase follows it at priority 10,
// Overview stands still at height 50 with priority 1, and the brain drives Main. A blendTime of 0
// lets a change of camera show in full within one frame.
class CameraRig : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadSceneText(R"({"objects": [
            {"name": "Car", "components": [], "children": [{"name": "LookPoint", "position": [0, 1, 2]}]},
            {"name": "Chase", "components": [{"type": "VirtualCamera", "follow": "#Car", "lookAt": "#Car/LookPoint",
                "followOffset": [0, 2, -6], "positionDamping": 0.2, "rotationDamping": 0, "priority": 10}]},
            {"name": "Overview", "position": [0, 50, 0], "components": [{"type": "VirtualCamera", "priority": 1}]},
            {"name": "Main", "components": [{"type": "CameraBrain", "blendTime": 0}]}]})");
    }
    eng::Transform& main() { return find("Main")->transform(); }
};

TEST_F(CameraRig, SitsBehindTheCarInItsHeadingAndLooksAtThePoint) {
    stepFrames(1);
    // Snapped when it went live: 6 m behind, 2 m up.
    EXPECT_NEAR(glm::distance(main().position(), eng::Vec3(0, 2, -6)), 0.0f, 1e-4f);
    const eng::Vec3 aim = glm::normalize(eng::Vec3(0, 1, 2) - main().position());
    EXPECT_NEAR(glm::dot(main().forward(), aim), 1.0f, 1e-4f);

    // The car turns to face +x and rolls onto its side: the view stays level behind it.
    find("Car")->transform().setEulerAngles({0, 90, 80});
    stepSeconds(3);
    // A yaw of 90 degrees turns +z to +x, so the offset (0, 2, -6) becomes (-6, 2, 0). The height
    // stays 2 only if the 80 degree roll is left out of the follow frame.
    EXPECT_NEAR(glm::distance(main().position(), eng::Vec3(-6, 2, 0)), 0.0f, 0.05f);
    EXPECT_GT(main().up().y, 0.8f) << "no roll in the chase view";
}

TEST_F(CameraRig, DampingLagsThenConverges) {
    stepFrames(1);
    find("Car")->transform().setPosition({0, 0, 10});
    stepFrames(1);
    // With the car at z = 10 the camera's rest place is (0, 2, 10 - 6) = (0, 2, 4), 10 m from
    // where it stands; a lag above 5 means that under half was closed.
    const float lag = glm::distance(main().position(), eng::Vec3(0, 2, 4));
    EXPECT_GT(lag, 5.0f) << "one frame closes only a small share with 0.2 s damping";
    stepSeconds(2);
    EXPECT_LT(glm::distance(main().position(), eng::Vec3(0, 2, 4)), 0.01f);
}

TEST_F(CameraRig, TheHighestPriorityEnabledCameraIsLive) {
    stepFrames(1);
    auto* brain = find("Main")->getComponent<eng::CameraBrain>();
    EXPECT_EQ(brain->liveCamera(), find("Chase")->getComponent<eng::VirtualCamera>());
    find("Chase")->getComponent<eng::VirtualCamera>()->setEnabled(false);
    stepFrames(1);
    EXPECT_EQ(brain->liveCamera(), find("Overview")->getComponent<eng::VirtualCamera>());
    EXPECT_NEAR(main().position().y, 50.0f, 1e-4f);
}

TEST_F(CameraRig, PausedGameTimeHoldsThePose) {
    stepFrames(1);
    engine().setTimeScale(0);
    find("Car")->transform().setPosition({0, 0, 30});
    // Read after the car has moved but before a frame runs, so exact equality below shows that ten
    // frames at scale 0 moved nothing.
    const eng::Vec3 before = main().position();
    stepFrames(10);
    EXPECT_EQ(main().position(), before);
}

}  // namespace
