// The stunt rules on a bare object: the tests write the six inputs the StuntSensor writes
// in the game, and turn the object to set the car's z angle.
#include "progression/stunts_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "support/engine_fixture.h"

namespace {

using game::StuntsManager;
namespace pref = game::keys::pref;

class StuntsTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "Car", "components": [
            {"type": "StuntsManager"}]}]})").errors, 0);
        s = find("Car")->getComponent<StuntsManager>();
        wheels(1, 1);
        stepFrames(1, 0.02);
    }
    void wheels(int back, int front) {
        s->BackWheel = back;
        s->FrontWheel = front;
        s->isGrounded = back || front;
        if (back || front) s->Grounded = 1;
    }
    void pedals(int accelerate, int brake) {
        s->AccelerateTouchButton = accelerate;
        s->DecelerateTouchButton = brake;
    }
    void turnTo(float z) { find("Car")->transform().setEulerAngles({0, 0, z}); }
    /// Leaves the ground at z angle `z` (two frames: the request, then the capture).
    void takeOff(float z) {
        turnTo(z);
        wheels(0, 0);
        stepFrames(2, 0.02);
    }
    int stored(game::keys::PreferenceKey<int> key) { return game::Preferences::get(key, -1); }
    StuntsManager* s = nullptr;
};

TEST_F(StuntsTest, BothWheelsDownIsNoStuntButMarksTheGround) {
    stepSeconds(2, 0.02);
    EXPECT_EQ(s->LastGroundTouch, 1);
    EXPECT_TRUE(s->WheelieCheck);
    EXPECT_EQ(s->Coins, 0);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Stoppie"), 0);
    EXPECT_EQ(stored(pref::Coins), -1);  // nothing written
}

TEST_F(StuntsTest, EveryFrameOnTheFrontWheelsStartsAPayingStoppieCount) {
    wheels(0, 1);
    stepFrames(30);
    wheels(1, 1);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Stoppie"), 30);
    EXPECT_EQ(s->Coins, 0);  // nothing is paid before a count ends
    stepSeconds(0.8);
    EXPECT_EQ(s->Coins, 120);
    EXPECT_EQ(s->Experience, 120);
    EXPECT_EQ(s->TotalStoppieScore, 0);  // the scene total adds the whole part of 0.25
    EXPECT_EQ(stored(pref::Coins), 120);
    EXPECT_EQ(stored(pref::Experience), 120);
    EXPECT_EQ(stored(pref::TotalStoppieScore), 0);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Stoppie"), 30);  // none ended on the nose
}

TEST_F(StuntsTest, ACountEndingOnTheFrontWheelsStartsOneMore) {
    wheels(0, 1);
    stepFrames(48);  // 0.8 s: the first few counts have ended
    const int started = logs().count(eng::log::Level::Info, "Stoppie");
    const int ended = s->Coins / 4;
    EXPECT_GE(ended, 2);
    EXPECT_EQ(started, 48 + ended);
}

TEST_F(StuntsTest, AWheeliePaysNothingAndReArmsAfterItsCount) {
    wheels(1, 0);
    stepFrames(1);
    EXPECT_FALSE(s->WheelieCheck);
    stepSeconds(0.7);
    EXPECT_FALSE(s->WheelieCheck);
    wheels(1, 1);
    stepSeconds(0.1);
    EXPECT_TRUE(s->WheelieCheck);
    EXPECT_EQ(s->Coins, 0);
    EXPECT_EQ(s->Experience, 0);
    EXPECT_EQ(s->TotalWheelieScore, 0);
    EXPECT_EQ(stored(pref::TotalWheelieScore), 0);
    EXPECT_EQ(stored(pref::Coins), 0);
}

TEST_F(StuntsTest, AirTimePaysEveryThreeQuartersOfASecondAloft) {
    wheels(0, 0);
    stepFrames(1);
    EXPECT_TRUE(s->AirTimeCheck);  // asked for on the first frame off the ground ...
    stepFrames(1);
    EXPECT_FALSE(s->AirTimeCheck);  // ... and started on the next
    EXPECT_EQ(s->Grounded, 0);
    EXPECT_TRUE(s->InAir);
    stepSeconds(1.6);
    EXPECT_EQ(s->TotalAirTimeScore, 2);
    EXPECT_EQ(s->Coins, 2);
    EXPECT_EQ(stored(pref::TotalAirTimeScore), 2);
}

TEST_F(StuntsTest, LandingBeforeACountEndsStillPaysItButStartsNoMore) {
    wheels(0, 0);
    stepSeconds(1.0);  // the second count runs
    wheels(1, 1);
    stepSeconds(2);
    EXPECT_EQ(s->TotalAirTimeScore, 2);
    EXPECT_EQ(s->Coins, 2);
}

struct FlipCase {
    const char* name;
    float from, to, step;  // the z angle swept while aloft, degrees (read back 0 … 360)
    int accelerate, brake;
    int backFlips, frontFlips;
};

class Flips : public StuntsTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(Flips, AreCountedInTheTwoDegreeWindowWithExactlyOnePedal) {
    const FlipCase& c = GetParam();
    takeOff(0);
    EXPECT_NEAR(s->OldRotation, 0, 1e-3f);
    pedals(c.accelerate, c.brake);
    for (float z = c.from; c.step > 0 ? z <= c.to : z >= c.to; z += c.step) {
        turnTo(z);
        stepFrames(1, 0.02);  // one physics step
    }
    EXPECT_EQ(s->TotalBackFlipScore, c.backFlips);
    EXPECT_EQ(s->TotalFrontFlipScore, c.frontFlips);
    // Each flip pays 10 coins and 5 experience; the time aloft pays its own ticks.
    EXPECT_EQ(s->Coins, 10 * (c.backFlips + c.frontFlips) + s->TotalAirTimeScore);
    EXPECT_EQ(s->Experience, 5 * (c.backFlips + c.frontFlips) + s->TotalAirTimeScore);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "New Back Flip System Worked Successfuly!"),
              c.backFlips);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Front Flip System Worked Successfuly!"),
              c.frontFlips);
    EXPECT_EQ(stored(pref::TotalBackFlipScore), c.backFlips ? c.backFlips : -1);
    if (c.backFlips + c.frontFlips) {
        EXPECT_GE(stored(pref::Coins), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Flips,
    ::testing::Values(
        // Rolling the negative way down to 299.5: 301.5 is inside 300 … 302, counted once;
        // the reference then lies at -58.5 and its next window is out of reach.
        FlipCase{"BackFlipWithTheAccelerator", -0.5f, -60.5f, -1, 1, 0, 1, 0},
        // A front flip leaves the reference at the angle itself, reset to 0 at the next step,
        // so 300.5 counts again.
        FlipCase{"FrontFlipWithTheBrake", -0.5f, -60.5f, -1, 0, 1, 0, 2},
        FlipCase{"BothPedals", -0.5f, -60.5f, -1, 1, 1, 0, 0},
        FlipCase{"NoPedal", -0.5f, -60.5f, -1, 0, 0, 0, 0},
        // 5-degree steps jump from 304.5 to 299.5, over the window.
        FlipCase{"TooFastForTheWindow", -0.5f, -60.5f, -5, 1, 0, 0, 0},
        // Each further turn of about 60 degrees the same way counts another, until the
        // reference falls to -300 and is reset.
        FlipCase{"ThreeTurns", -0.5f, -180.5f, -1, 1, 0, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StuntsTest, TheTakeOffAngleIsCapturedOnlyOffTheGround) {
    turnTo(40);
    s->AirCheck = true;
    s->isGrounded = true;
    stepFrames(3, 0.02);
    EXPECT_EQ(s->OldRotation, 0);  // on the ground: no capture, the last value stays
    takeOff(120);
    EXPECT_NEAR(s->OldRotation, 120, 1e-3f);
    // A take-off at 100 degrees or more is replaced by 0 at the next physics step.
    stepFrames(1, 0.02);
    EXPECT_EQ(s->OldRotation, 0);
    EXPECT_NEAR(s->NewRotation, 120, 1e-3f);
}

}  // namespace
