// The touch orbit of the car stand, the menu's turning view, the trigger cameras, the
// position follower and the mouse orbit.
#include <gtest/gtest.h>

#include "cameras/camera_rotate_main_menu.h"
#include "cameras/camera_rotation.h"
#include "platform/core/random.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/cursor.h"
#include "support/ui_fixture.h"

namespace {

class MenuCamerasTest : public test::UiFixture {
  protected:
    float yaw(const char* path) { return find(path)->transform().eulerAngles().y; }
};

// Builds a scene with one orbiting pivot. CanRotate starts true, so a drag works from the first
// touch without any call to enable it.
std::string orbitScene(float x, float y, float yMin, float yMax) {
    return R"({"objects": [{"name": "Pivot", "components": [{"type": "CameraRotation", "xAngle": )" +
           std::to_string(x) + R"(, "yAngle": )" + std::to_string(y) + R"(, "ySpeed": 1, "yMinLimit": )" +
           std::to_string(yMin) + R"(, "yMaxLimit": )" + std::to_string(yMax) + R"(, "CanRotate": true}]}]})";
}

// Half the width turns the yaw by 90 degrees and half the height the pitch by 45. So 960 px takes
// 100 to 190, and -216 px raises a pitch of 10 by 18 to 28. A drag of 540 px would take 10 to -35
// and stops at the limit of -20. Past a pitch of 90 the yaw runs the other way: 100 - 90 = 10.
TEST_F(MenuCamerasTest, TouchOrbitFollowsTheDragFromWhereTheFingerBegan) {
    // The screen is 1920 × 1080: half the width is 960 px.
    struct Row {
        float x, y;      // start angles
        float dx, dy;    // drag in px
        float endX, endY;
    } rows[] = {{100, 30, 960, 0, 190, 30},
                {100, 120, 960, 0, 10, 120},    // upside down: the yaw drag flips
                {270, 30, 960, 0, 360, 30},     // exactly 360 stays 360
                {45, 30, -480, 0, 360, 30},     // 0 reads 360, never 0
                {10, 30, -480, 0, 325, 30},
                {200, 10, 0, 540, 200, -20},    // dragging up lowers the pitch, to the limit
                {200, 10, 0, -216, 200, 28}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " " << r.dx << " " << r.dy);
        ASSERT_EQ(loadSceneText(orbitScene(r.x, r.y, -20, 150)).errors, 0);
        eng::ScriptedInput in(engine());
        in.touchBegin(0, {500, 500});
        // The touch gets a frame of its own before it moves, so the orbit can note the finger's
        // start and the angles it had then.
        stepFrames(1);
        // Many small moves: the angles follow the whole drag, not the last step.
        for (int i = 1; i <= 8; ++i) {
            // Positions are measured from the start at 500, not from the last move, so the eighth
            // one lands exactly on the full drag.
            in.touchMove(0, {500 + r.dx * i / 8, 500 + r.dy * i / 8});
            stepFrames(1, 1.0);  // slow moves: the speed term stays tiny
        }
        auto& rot = get<game::CameraRotation>("Pivot");
        EXPECT_NEAR(rot.xAngle, r.endX, 0.01f);
        EXPECT_NEAR(rot.yAngle, r.endY, 0.05f);
        in.touchEnd(0);
        stepFrames(1);
    }
}

TEST_F(MenuCamerasTest, TouchOrbitHoldsThePitchForFastFlicksAndWaitsForRotate) {
    ASSERT_EQ(loadSceneText(orbitScene(100, 30, 5, 60)).errors, 0);
    auto& rot = get<game::CameraRotation>("Pivot");
    eng::ScriptedInput in(engine());
    in.touchBegin(0, {500, 100});
    stepFrames(1);
    // Each move covers at least 800 px in 1/240 s. By distance alone that is over 66 degrees of
    // pitch, more than the whole range from 5 to 60, so the limits are reached.
    for (float y : {900.f, 100.f, 1000.f}) {
        in.touchMove(0, {500, y});
        stepFrames(1, 1.0 / 240);
        // Checked after every frame, so an overshoot that is corrected a frame later still fails.
        EXPECT_GE(rot.yAngle, 5);
        EXPECT_LE(rot.yAngle, 60);
    }
    in.touchEnd(0);
    stepFrames(1);
    const float x = rot.xAngle;
    rot.DontRotate();
    in.touchBegin(0, {100, 100});
    stepFrames(1);
    in.touchMove(0, {900, 100});
    stepFrames(1);
    // While rotation was allowed, this drag of 800 px would have turned the yaw by 75 degrees.
    EXPECT_EQ(rot.xAngle, x);
}

TEST_F(MenuCamerasTest, MenuViewStartsAtARandomAngleAndTurnsInGameTime) {
    auto startYaw = [&](uint64_t seed) {
        // The seed is set before the scene loads, so whatever the view draws while loading or
        // starting comes from it.
        eng::Random::seed(seed);
        EXPECT_EQ(loadSceneText(R"({"objects": [{"name": "View", "rotation": [10, 0, 0], "components": [
            {"type": "CameraRotateMainMenu", "CameraMovementSpeed": 5}]}]})")
                      .errors,
                  0);
        // A frame of zero length lets the component start without turning, so the yaw read here is
        // the starting angle itself.
        stepFrames(1, 0.0);
        return yaw("View");
    };
    const float a = startYaw(1), b = startYaw(2), c = startYaw(3);
    // Two seeds may happen to give the same angle, so this fails only when all three agree.
    EXPECT_FALSE(a == b && b == c);
    EXPECT_NEAR(find("View")->transform().eulerAngles().x, 10, 1e-3);
    const float before = yaw("View");
    stepSeconds(2, 0.02);
    // 5 degrees a second for 2 s is 10 degrees. Adding 360 before the remainder copes with a turn
    // through zero: from 355 to 5 gives 5 - 355 + 360 = 10.
    EXPECT_NEAR(std::fmod(yaw("View") - before + 360, 360.f), 10, 0.05);
    engine().setTimeScale(0);
    const float paused = yaw("View");
    stepSeconds(1, 0.02);
    EXPECT_FLOAT_EQ(yaw("View"), paused);
}

// The zone spans z from 8 to 12. The crate rests inside it from the start and the car begins
// outside; gravity is off for both because the scene has no floor to hold them.
TEST_F(MenuCamerasTest, TriggerCameraSwapsWhileThePlayerIsInside) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Main"}, {"name": "Fixed", "active": false},
      {"name": "Zone", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
        {"type": "DynamicCamera", "MainCamera": "#Main", "SelfCamera": "#Fixed"}]},
      {"name": "Crate", "tag": "Obstacle", "position": [0, 0, 10], "components": [{"type": "Rigidbody", "useGravity": false},
        {"type": "BoxCollider", "size": [1, 1, 1]}]},
      {"name": "Car", "tag": "Player", "components": [{"type": "Rigidbody", "useGravity": false},
        {"type": "BoxCollider", "size": [1, 1, 1]}]}]})")
                  .errors,
              0);
    stepFrames(3);
    // Something else inside does nothing.
    EXPECT_NE(find("Main"), nullptr);
    // find() returns null for an inactive object, so null here means switched off, not missing
    // from the scene.
    EXPECT_EQ(find("Fixed"), nullptr);
    find("Car")->transform().setPosition({0, 0, 10});
    stepFrames(3);
    EXPECT_EQ(find("Main"), nullptr);
    EXPECT_NE(find("Fixed"), nullptr);
    find("Car")->transform().setPosition({0, 0, 30});
    stepFrames(3);
    EXPECT_NE(find("Main"), nullptr);
    EXPECT_EQ(find("Fixed"), nullptr);
}

TEST_F(MenuCamerasTest, FollowerAndMouseOrbit) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Target", "position": [3, 1, 2]},
      {"name": "Follower", "rotation": [0, 45, 0], "components": [{"type": "FollowObject", "Target": "#Target"}]},
      {"name": "Orbit", "rotation": [10, 0, 0], "components": [{"type": "MouseOrbitImproved", "target": "#Target",
        "distance": 4, "xSpeed": 0, "ySpeed": 100}]}]})")
                  .errors,
              0);
    stepFrames(1);
    EXPECT_FALSE(eng::Cursor::visible());
    find("Target")->transform().setPosition({-1, 2, 5});
    stepFrames(1);
    // One frame is enough to reach the target, so the follower copies the position without
    // smoothing, and the next check shows that it keeps its own rotation.
    EXPECT_NEAR(glm::length(find("Follower")->transform().position() - eng::Vec3(-1, 2, 5)), 0, 1e-4);
    EXPECT_NEAR(find("Follower")->transform().eulerAngles().y, 45, 1e-3);
    // The mouse moving down raises the pitch past straight up: the limits are not applied.
    eng::ScriptedInput in(engine());
    for (int i = 0; i < 50; ++i) {
        in.setAxisRaw("Mouse Y", -1);
        stepFrames(1);
    }
    // Pitch 10 + 50 × 2 = 110 degrees: the camera has passed over the target.
    const eng::Vec3 offset = find("Orbit")->transform().position() - eng::Vec3(-1, 2, 5);
    EXPECT_NEAR(glm::length(offset), 4, 1e-3);
    // At 110 degrees and distance 4 the height is 4 × sin 110 = 3.76 and z is -4 × cos 110 = 1.37.
    // Short of 90 degrees z would still be negative.
    EXPECT_GT(offset.y, 3.5f);
    EXPECT_GT(offset.z, 1.0f);
}

}  // namespace
