// AntiStuckWheel and EasySuspension on the real physics world.
#include <gtest/gtest.h>

#include "platform/physics/wheel_collider.h"
#include "support/engine_fixture.h"
#include "vehicle/anti_stuck_wheel.h"
#include "vehicle/car_fixture.h"

namespace {

using test::CarFixture;
using test::CarSpec;

// A wheel held still 1 m above the floor of a car body, its model 0.35 m in radius, and a
// slab whose top can be placed to cut into the tyre.
constexpr const char* kAntiStuckScene = R"({"objects": [
  {"name": "Car", "components": [{"type": "BoxCollider", "size": [2, 0.2, 4], "center": [0, 1.5, 0]}],
   "children": [
     {"name": "Wheel", "position": [0, 1, 0],
      "components": [{"type": "WheelCollider", "radius": 0.35},
                     {"type": "AntiStuckWheel", "MainVehicle": "#Car"}],
      "children": [{"name": "Pivot", "children": [{"name": "Model"}]}]},
     {"name": "OwnPart", "position": [0, 0.75, 0],
      "components": [{"type": "BoxCollider", "size": [0.3, 0.1, 0.3]}]}]},
  {"name": "Slab", "position": [0, -5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
  {"name": "Volume", "position": [0, 0.75, 0.1],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 0.2, 1]}]}
]})";

class AntiStuckWheelTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(kAntiStuckScene).errors, 0);
        wheel = find("Car/Wheel")->getComponent<eng::WheelCollider>();
        helper = find("Car/Wheel")->getComponent<game::AntiStuckWheel>();
    }
    /// Puts the slab's top `depth` metres into the tyre (its lowest point is at y 0.65).
    void cutIn(float depth) { find("Slab")->transform().setPosition({0, 0.65f + depth - 0.5f, 0}); }
    eng::WheelCollider* wheel = nullptr;
    game::AntiStuckWheel* helper = nullptr;
};

TEST_F(AntiStuckWheelTest, ObstacleCuttingIntoTheTyreGrowsTheRadiusTowardsTheDepth) {
    cutIn(0.05f);
    stepFrames(1, 0.02);
    EXPECT_FLOAT_EQ(helper->originalRadius(), 0.35f);
    // The target is 0.35 + 0.05 = 0.40; a 0.02 s step closes 30 % of the way per frame.
    EXPECT_NEAR(wheel->radius, 0.35f + 0.05f * 0.3f, 1e-4f);
}

TEST_F(AntiStuckWheelTest, WithNothingInTheWayTheRadiusEasesBack) {
    stepFrames(1, 0.02);
    wheel->radius = 0.5f;
    float last = wheel->radius;
    for (int i = 0; i < 40; ++i) {
        stepFrames(1, 0.02);
        EXPECT_LT(wheel->radius, last + 1e-7f);
        last = wheel->radius;
    }
    EXPECT_NEAR(wheel->radius, 0.35f, 1e-4f);
}

TEST_F(AntiStuckWheelTest, OwnCollidersAndTriggersAreIgnored) {
    // OwnPart and Volume both reach into the wheel; neither counts.
    stepFrames(10, 0.02);
    EXPECT_FLOAT_EQ(wheel->radius, 0.35f);
}

TEST_F(AntiStuckWheelTest, LongStepsOvershootTheTarget) {
    engine().setFixedDeltaTime(0.1f);  // factor 1.5
    cutIn(0.05f);
    stepFrames(1, 0.1);
    EXPECT_NEAR(wheel->radius, 0.35f + 0.05f * 1.5f, 1e-4f);
}

TEST_F(AntiStuckWheelTest, NoRaysOnlyEasesBack) {
    helper->RaysNumber = 0;
    cutIn(0.05f);
    stepFrames(1, 0.02);
    wheel->radius = 0.45f;
    stepFrames(1, 0.02);
    EXPECT_NEAR(wheel->radius, 0.45f - 0.1f * 0.3f, 1e-5f);
}

TEST(AntiStuckWheelFan, RaysSpreadOverTheLowerHalf) {
    EXPECT_FLOAT_EQ(game::AntiStuckWheel::rayAngle(0, 30, 180), 0);
    EXPECT_FLOAT_EQ(game::AntiStuckWheel::rayAngle(29, 30, 180), 174);
    EXPECT_FLOAT_EQ(game::AntiStuckWheel::rayAngle(0, 30, 120), 30);
    EXPECT_FLOAT_EQ(game::AntiStuckWheel::rayAngle(1, 30, 120), 34);
    EXPECT_FLOAT_EQ(game::AntiStuckWheel::rayAngle(29, 30, 120), 146);
}

TEST_F(AntiStuckWheelTest, WheelWithoutModelOrColliderIsDisabledWithAnError) {
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "Lonely",
        "components": [{"type": "AntiStuckWheel"}]}]})",
                            "Bad")
                  .errors,
              0);
    stepFrames(2);
    EXPECT_FALSE(find("Lonely")->getComponent<game::AntiStuckWheel>()->enabled());
    EXPECT_GE(logs().count(eng::log::Level::Error, "AntiStuckWheel"), 1);
}

class EasySuspensionTest : public CarFixture {};

TEST_F(EasySuspensionTest, SpringAndDamperFollowTheSprungMass) {
    CarSpec spec;
    spec.carComponents = R"(, {"type": "EasySuspension"})";
    loadCar(spec);
    // Before the first physics step the wheels carry nothing: the values stay as set.
    stepFrames(1, 0.01);
    EXPECT_FLOAT_EQ(wheel(0).suspensionSpring.spring, 40000);
    EXPECT_FLOAT_EQ(wheel(0).suspensionDistance, 0.2f);
    stepFrames(20, 0.02);
    // One wheel with another target: the spring keeps it, and the travel follows it.
    wheel(3).suspensionSpring.targetPosition = 0.35f;
    stepFrames(1, 0.02);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const eng::WheelCollider& w = wheel(i);
        // 1200 kg over four wheels around a centred mass: 300 kg each, so with f = 10 and
        // ζ = 0.8 the spring is 300 × 10² = 30000 N/m and the damper 2 × 0.8 × √(30000 × 300)
        // = 4800 N·s/m (the sprung mass may be a kilogram off: 100 N/m and 8 N·s/m a kg).
        ASSERT_NEAR(w.sprungMass, 300, 1);
        EXPECT_NEAR(w.suspensionSpring.spring, 30000, 100);
        EXPECT_NEAR(w.suspensionSpring.damper, 4800, 8);
        // The force acts at the centre of mass's height (0.1 above the mounts) plus the
        // radius 0.34, lowered by the shift 0.03.
        EXPECT_NEAR(w.forceAppPointDistance, 0.41f, 1e-5f);
        // The travel puts a resting wheel at its target: m g / (target × k) = g / (target × f²).
        const float target = i == 3 ? 0.35f : 0.5f;
        EXPECT_FLOAT_EQ(w.suspensionSpring.targetPosition, target);
        EXPECT_NEAR(w.suspensionDistance, i == 3 ? 0.28029f : 0.1962f, 1e-3f);
    }
}

TEST_F(EasySuspensionTest, TheExampleOfThreeHundredKilograms) {
    CarSpec spec;
    spec.carComponents = R"(, {"type": "EasySuspension"})";
    loadCar(spec);
    stepFrames(20, 0.02);
    // With exactly 300 kg the spring is 30000 and the damper 2 × 0.8 × √(30000 × 300).
    wheel(0).sprungMass = 300;
    engine().setTimeScale(0);  // no physics step recomputes the mass
    stepFrames(1);
    EXPECT_FLOAT_EQ(wheel(0).suspensionSpring.spring, 30000);
    EXPECT_FLOAT_EQ(wheel(0).suspensionSpring.damper, 4800);
}

TEST_F(EasySuspensionTest, TargetOfZeroKeepsTheTravel) {
    CarSpec spec;
    spec.carComponents = R"(, {"type": "EasySuspension", "naturalFrequency": 8})";
    loadCar(spec);
    stepFrames(20, 0.02);
    engine().setTimeScale(0);
    wheel(1).suspensionSpring.targetPosition = 0;
    wheel(1).suspensionDistance = 0.27f;
    stepFrames(1);
    EXPECT_FLOAT_EQ(wheel(1).suspensionDistance, 0.27f);
    EXPECT_NEAR(wheel(1).suspensionSpring.spring, wheel(1).sprungMass * 64, 1e-2f);
}

TEST_F(EasySuspensionTest, WheelsAddedOrRemovedLaterAreFollowed) {
    CarSpec spec;
    spec.carComponents = R"(, {"type": "EasySuspension"})";
    loadCar(spec);
    stepFrames(20, 0.02);
    engine().setTimeScale(0);
    // A wheel removed from the car is never touched again (its memory is gone) ...
    engine().destroy(&wheel(3).gameObject());
    stepFrames(2);
    // ... and one added later is tuned from its first frame.
    auto& extra = engine().createObject("Extra", &car().transform());
    auto& w = extra.addComponent<eng::WheelCollider>();
    w.sprungMass = 300;
    stepFrames(1);
    EXPECT_FLOAT_EQ(w.suspensionSpring.spring, 30000);
}

}  // namespace
