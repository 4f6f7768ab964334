// The feeder of the stunt rules on the test car with the real physics: wheel contacts and
// pedals reach the StuntsManager every physics step.
#include "progression/stunt_sensor.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "progression/stunts_manager.h"
#include "vehicle/car_fixture.h"

namespace {

class StuntSensorTest : public test::CarFixture {
  protected:
    void SetUp() override {
        CarFixture::SetUp();
        test::CarSpec spec;
        spec.carComponents = R"(,{"type": "StuntSensor"}, {"type": "StuntsManager"})";
        loadCar(spec);
        stunts = car().gameObject().getComponent<game::StuntsManager>();
        stepSeconds(1, 0.02);  // settle on the ground
    }
    game::StuntsManager* stunts = nullptr;
};

TEST_F(StuntSensorTest, OnTheGroundAllWheelsTouchAndNoPedalIsHeld) {
    EXPECT_EQ(stunts->BackWheel, 1);
    EXPECT_EQ(stunts->FrontWheel, 1);
    EXPECT_TRUE(stunts->isGrounded);
    EXPECT_EQ(stunts->Grounded, 1);
    EXPECT_EQ(stunts->AccelerateTouchButton, 0);
    EXPECT_EQ(stunts->DecelerateTouchButton, 0);
    EXPECT_EQ(stunts->LastGroundTouch, 1);
}

TEST_F(StuntSensorTest, PedalsFromTheKeyboardAndFromTouch) {
    script().setAxisRaw("Vertical", 1);
    stepFrames(10, 0.02);
    EXPECT_EQ(stunts->AccelerateTouchButton, 1);
    EXPECT_EQ(stunts->DecelerateTouchButton, 0);
    script().setAxisRaw("Vertical", -1);
    stepFrames(10, 0.02);
    EXPECT_EQ(stunts->AccelerateTouchButton, 0);
    EXPECT_EQ(stunts->DecelerateTouchButton, 1);
    script().setAxisRaw("Vertical", 0);
    stepFrames(10, 0.02);
    car().Brake = true;  // the touch brake pedal
    stepFrames(1, 0.02);
    EXPECT_EQ(stunts->DecelerateTouchButton, 1);
}

TEST_F(StuntSensorTest, AirborneTheWheelsLetGoTheAirTimePaysAndTheLandingRumbles) {
    body().transform().setPosition({0, 6, 0});  // a drop of about 1 s
    stepFrames(3, 0.02);
    EXPECT_EQ(stunts->BackWheel, 0);
    EXPECT_EQ(stunts->FrontWheel, 0);
    EXPECT_FALSE(stunts->isGrounded);
    EXPECT_EQ(stunts->Grounded, 0);  // cleared by the stunt rules at take-off
    const uint64_t before = eng::Input::current()->lastRumble().count;
    for (int i = 0; i < 150 && !stunts->isGrounded; ++i)
        stepFrames(1, 0.02);
    ASSERT_TRUE(stunts->isGrounded);
    stepFrames(2, 0.02);
    EXPECT_EQ(eng::Input::current()->lastRumble().count, before + 1);
    stepSeconds(1, 0.02);
    EXPECT_GE(stunts->TotalAirTimeScore, 1);  // a tick per 0.75 s aloft (and any bounce)
    EXPECT_EQ(stunts->Coins, stunts->TotalAirTimeScore);
}

}  // namespace
