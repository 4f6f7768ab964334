// The chase followers: the fixed-offset camera and the rig follower, stepped by the
// engine's physics steps.
#include <gtest/gtest.h>

#include "cameras/camera_controller.h"
#include "cameras/camera_movement.h"
#include "support/engine_fixture.h"

namespace {

// Compares axis by axis with one tolerance, and uses EXPECT so that a miss on one axis still lets
// the others report.
void expectNear(const eng::Vec3& a, const eng::Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class ChaseCamera : public test::EngineFixture {
  protected:
    // One frame of exactly one physics step.
    void step() { stepFrames(1, engine().time().fixedDeltaTime); }
};

// The expected share is smoothSpeed times stepLength, held to at most 1: 10 × 0.02 gives 0.2,
// while 60 × 0.02 gives 1.2 and counts as 1.
struct FollowCase {
    float smoothSpeed;
    float stepLength;
    float expectedShare;  // share of the gap closed in one step
};

class FixedOffset : public ChaseCamera, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FixedOffset, ClosesAShareOfTheGapPerStepAndFacesThePlayer) {
    const auto c = GetParam();
    loadSceneText(R"({"objects": [
        {"name": "Player", "position": [0, 0, 0]},
        {"name": "Cam", "position": [0, 3, -6], "components": [{"type": "CameraController"}]}]})");
    auto* cam = find("Cam")->getComponent<game::CameraController>();
    cam->SmoothSpeed = c.smoothSpeed;
    // step() takes its frame time from the fixed step length, so the length must be set before the
    // first step.
    engine().setFixedDeltaTime(c.stepLength);
    step();  // start captures the offset (0, 3, -6)
    // The player moves after the offset is captured. Moved earlier, the jump would become part of
    // the offset and leave no gap to close.
    find("Player")->transform().setPosition({10, 0, 0});
    step();
    const eng::Vec3 start{0, 3, -6}, desired{10, 3, -6};
    // The gap is 10 along x, so a share of 0.2 puts the camera at (2, 3, -6) after this one step.
    expectNear(find("Cam")->transform().position(), start + (desired - start) * c.expectedShare);
    // Always facing the player's origin.
    const eng::Vec3 toPlayer =
        glm::normalize(eng::Vec3(10, 0, 0) - find("Cam")->transform().position());
    // The direction is taken from where the camera ended up, so it also holds for a camera that
    // lags behind or, at speed 0, has not moved.
    expectNear(find("Cam")->transform().forward(), toPlayer);
}

INSTANTIATE_TEST_SUITE_P(Table, FixedOffset,
                         ::testing::Values(FollowCase{10, 0.02f,
                                                      0.2f},  // one fifth per 0.02 s step
                                           FollowCase{10, 0.004f, 0.04f},  // slow-motion steps
                                           FollowCase{60, 0.02f, 1.0f},    // clamped: lands exactly
                                           FollowCase{0, 0.02f, 0.0f}));   // frozen, still looking

// A speed of 100 closes the whole gap in one step of 0.01 s or longer, so the result is the plain
// sum (0, -4, 0) + (0, 2, -5). An offset that turned with the car would put the camera beside it,
// off along x.
TEST_F(ChaseCamera, FixedOffsetIsAWorldVectorAndFollowsHeight) {
    loadSceneText(R"({"objects": [
        {"name": "Player"},
        {"name": "Cam", "position": [0, 2, -5], "components": [{"type": "CameraController", "SmoothSpeed": 100}]}]})");
    step();
    find("Player")->transform().setEulerAngles({0, 90, 0});  // the car turns: offset stays
    find("Player")->transform().setPosition({0, -4, 0});     // and falls
    step();
    expectNear(find("Cam")->transform().position(), {0, -2, -5});
}

TEST_F(ChaseCamera, WithoutAPlayerTheCameraStaysPut) {
    loadSceneText(
        R"({"objects": [{"name": "Cam", "position": [1, 2, 3], "components": [{"type": "CameraController"}]}]})");
    for (int i = 0; i < 5; ++i)
        step();
    expectNear(find("Cam")->transform().position(), {1, 2, 3});
}

struct RigCase {
    float smooth, rotationSmooth;
    bool lookAt;
    float posShare, rotShare;  // effective shares after clamping
};

class RigFollower : public ChaseCamera, public ::testing::WithParamInterface<RigCase> {};

// The camera starts at the rig's origin without rotation, so one step towards Follow's local
// position is that position times the share: 0.4 of (0, 2, -4) is (0, 0.8, -1.6). The rotation
// blends towards Pivot's local rotation by its own share, while the rig itself is not smoothed.
TEST_P(RigFollower, BlendsLocalPoseByClampedFractionsPerStep) {
    const auto c = GetParam();
    loadSceneText(R"({"objects": [
        {"name": "Car", "position": [5, 0, 5], "children": [
            {"name": "Pivot", "position": [0, 1, 0], "rotation": [0, 90, 0]},
            {"name": "Follow", "position": [0, 2, -4]}]},
        {"name": "Rig", "components": [{"type": "CameraMovement", "FollowPoint": "#Car/Follow",
             "RotatePoint": "#Car/Pivot", "Camera": "#Rig/Camera"}],
         "children": [{"name": "Camera", "position": [0, 0, 0]}]}]})");
    auto* rig = find("Rig")->getComponent<game::CameraMovement>();
    rig->SmoothTime = c.smooth;
    rig->RotationSmoothTime = c.rotationSmooth;
    rig->LookAt = c.lookAt;
    step();
    // The rig sits on the pivot at once.
    expectNear(find("Rig")->transform().position(), {5, 1, 5});
    eng::Transform& cam = find("Rig/Camera")->transform();
    expectNear(cam.localPosition(), eng::Vec3(0, 2, -4) * c.posShare);
    const eng::Quat pivot = find("Car/Pivot")->transform().localRotation();
    if (!c.lookAt) {
        const eng::Quat expected =
            glm::normalize(eng::Quat(1, 0, 0, 0) * (1 - c.rotShare) + pivot * c.rotShare);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped before comparing with 1.
        EXPECT_NEAR(std::abs(glm::dot(cam.localRotation(), expected)), 1.0f, 1e-5f);
    } else if (c.rotShare == 0) {
        // Facing the pivot survives a zero rotation blend.
        const eng::Vec3 toPivot = glm::normalize(eng::Vec3(5, 1, 5) - cam.position());
        expectNear(cam.forward(), toPivot);
    } else {
        // At a full share the blend replaces the look direction, so LookAt does not have the last
        // word on the rotation.
        EXPECT_NEAR(std::abs(glm::dot(cam.localRotation(), pivot)), 1.0f, 1e-5f)
            << "the pivot's rotation wins";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RigFollower,
                         ::testing::Values(RigCase{0.4f, 0.4f, false, 0.4f, 0.4f},
                                           RigCase{1, 1, false, 1, 1},       // copies exactly
                                           RigCase{3, 2, false, 1, 1},       // above 1 acts as 1
                                           RigCase{-1, -2, false, 0, 0},     // below 0 acts as 0
                                           RigCase{0.4f, 0, true, 0.4f, 0},  // faces the pivot
                                           RigCase{0.4f, 1, true, 0.4f, 1}));

// FollowPoint is left out while RotatePoint is valid. A rig that moved before checking its
// references would end up at (3, 3, 3) instead of staying at the origin.
TEST_F(ChaseCamera, RigWithAMissingReferenceDoesNothing) {
    loadSceneText(R"({"objects": [
        {"name": "Pivot", "position": [3, 3, 3]},
        {"name": "Rig", "components": [{"type": "CameraMovement", "RotatePoint": "#Pivot", "Camera": "#Rig/Cam"}],
         "children": [{"name": "Cam"}]}]})");
    step();
    expectNear(find("Rig")->transform().position(), {0, 0, 0});
}

}  // namespace
