// The on-screen steering wheel through the UI's real pointer events (a finger on a
// 1920×1080 headless screen, the wheel picture centred at 960, 540).
#include <gtest/gtest.h>

#include "persistence/save_files.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "vehicle/car_fixture.h"
#include "vehicle/steering_wheel.h"

namespace {

using test::CarFixture;
using test::CarSpec;

class SteeringWheelTest : public CarFixture {
  protected:
    void SetUp() override {
        CarFixture::SetUp();
        game::SaveFiles::saveInt("TouchLayout", 5);
        restart({"--touch"});
        CarSpec spec;
        spec.carComponents = R"(, {"type": "SteeringWheel", "UI_Element": "#Canvas/Wheel"})";
        spec.extraObjects = R"(, {"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": [{"name": "Wheel", "components": [
                {"type": "RectTransform", "sizeDelta": [300, 300]},
                {"type": "Image"},
                {"type": "EventTrigger"}]}]})";
        loadCar(spec);
        stepFrames(1);
        wheelComp = find("Player")->getComponent<game::SteeringWheel>();
        ASSERT_NE(wheelComp, nullptr);
    }
    eng::EventSystem& events() { return eng::UiSystem::of(engine())->events(); }
    void press(eng::Vec2 p) {
        events().pointerDown(0, p);
        stepFrames(1);
    }
    void drag(eng::Vec2 p) {
        events().pointerMove(0, p);
        stepFrames(1);
    }
    void release(eng::Vec2 p) {
        events().pointerUp(0, p);
        stepFrames(1);
    }
    float pictureZ() { return find("Canvas/Wheel")->transform().localEulerAngles().z; }
    game::SteeringWheel* wheelComp = nullptr;
};

TEST_F(SteeringWheelTest, WiresPressDragAndReleaseIntoTheTrigger) {
    auto* trigger = find("Canvas/Wheel")->getComponent<eng::EventTrigger>();
    ASSERT_EQ(trigger->triggers.size(), 3u);
    EXPECT_EQ(trigger->triggers[0].eventID, eng::PointerEventType::PointerDown);
    EXPECT_EQ(trigger->triggers[1].eventID, eng::PointerEventType::Drag);
    EXPECT_EQ(trigger->triggers[2].eventID, eng::PointerEventType::PointerUp);
}

TEST_F(SteeringWheelTest, TurningFollowsTheFingerAndClampsAtTheLimit) {
    press({960, 680});  // above the centre: angle 0
    EXPECT_TRUE(wheelComp->held());
    EXPECT_EQ(wheelComp->center(), eng::Vec2(960, 540));
    drag({1100, 540});  // right of the centre: 90 degrees
    EXPECT_FLOAT_EQ(wheelComp->GetAngle(), 90);
    EXPECT_FLOAT_EQ(wheelComp->GetClampedValue(), 0.45f);
    EXPECT_FLOAT_EQ(car().Horizontal, 0.45f);  // the wheel layout steers the car
    EXPECT_NEAR(pictureZ(), 360 - 90, 1e-3f);  // turned clockwise on screen
    drag({970, 400});                          // nearly straight below, still on the right
    // 10 px right of and 140 px below the centre: 180° − atan(10 / 140) from screen up.
    EXPECT_NEAR(wheelComp->GetAngle(), 175.9144f, 1e-3f);
    drag({820, 540});  // on the left half the same angle change turns on: clamped at 200
    EXPECT_FLOAT_EQ(wheelComp->GetAngle(), 200);
    EXPECT_FLOAT_EQ(wheelComp->GetClampedValue(), 1);
    release({820, 540});
    EXPECT_FALSE(wheelComp->held());
}

TEST_F(SteeringWheelTest, DragNearTheCentreDoesNotTurnButMovesTheReference) {
    press({960, 680});
    drag({970, 550});  // 14 px from the centre, at 45 degrees
    EXPECT_FLOAT_EQ(wheelComp->GetAngle(), 0);
    drag({1100, 540});  // from 45 to 90: only 45 more
    EXPECT_FLOAT_EQ(wheelComp->GetAngle(), 45);
}

TEST_F(SteeringWheelTest, ReleasedWheelSpringsBackInGameTime) {
    press({960, 680});
    drag({1100, 540});
    release({1100, 540});
    // The release frame (1/60 s) already turned it back by 200/60 degrees.
    const float start = wheelComp->GetAngle();
    ASSERT_NEAR(start, 90 - 200.0f / 60, 1e-3f);
    stepSeconds(0.25, 0.01);  // 200 degrees per second
    EXPECT_NEAR(wheelComp->GetAngle(), start - 50, 1e-3f);
    engine().setTimeScale(0);  // paused: it stays
    const float paused = wheelComp->GetAngle();
    stepFrames(20);
    EXPECT_FLOAT_EQ(wheelComp->GetAngle(), paused);
    engine().setTimeScale(1);
    stepSeconds(0.5, 0.01);
    EXPECT_FLOAT_EQ(wheelComp->GetAngle(), 0);  // lands exactly on the centre
    EXPECT_NEAR(std::fmod(pictureZ(), 360.0f), 0, 1e-3f);
}

TEST_F(SteeringWheelTest, PointerAngleIsUnsignedFromScreenUp) {
    using game::SteeringWheel;
    const eng::Vec2 c{100, 100};
    EXPECT_FLOAT_EQ(SteeringWheel::pointerAngle({100, 200}, c), 0);
    EXPECT_FLOAT_EQ(SteeringWheel::pointerAngle({200, 100}, c), 90);
    EXPECT_FLOAT_EQ(SteeringWheel::pointerAngle({0, 100}, c), 90);
    EXPECT_FLOAT_EQ(SteeringWheel::pointerAngle({100, 0}, c), 180);
    EXPECT_FLOAT_EQ(SteeringWheel::pointerAngle(c, c), 0);  // on the centre
}

TEST(SteeringWheelLimits, ClampedValueAtTheDefaultLimits) {
    game::SteeringWheel w;
    EXPECT_FLOAT_EQ(w.maximumSteeringAngle, 200);
    EXPECT_FLOAT_EQ(w.GetClampedValue(), 0);
    w.maximumSteeringAngle = 0;  // a zero limit does not divide by zero
    EXPECT_FLOAT_EQ(w.GetClampedValue(), 0);
}

}  // namespace
