// The car controller's rules, run through the headless engine with the real physics.
// Frame rules are checked with the time scale at 0 (frames run, physics steps do not), so
// kph and the gear stay where the test puts them; physics-step rules with a floating car
// (gravity off, no ground) whose speed the test sets exactly.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <set>

#include "audiofx/audio_manager.h"
#include "persistence/save_files.h"
#include "platform/audio/audio_source.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/slider.h"
#include "vehicle/car_fixture.h"
#include "vehicle/health.h"

namespace {

using test::CarFixture;
using test::CarSpec;

// Offers two starting states. The frozen car tests rules that run once a frame, with fields such
// as kph written by hand; the floating car tests rules that run in the physics step, with the
// speed set on the body.
class CarSystemTest : public CarFixture {
  protected:
    /// A car whose frame rules run without physics steps.
    void loadFrozen(const CarSpec& spec = {}) {
        loadCar(spec);
        engine().setTimeScale(0);
        // The time scale is already 0 here, so this first frame passes without a physics step and
        // the car is still where the scene put it.
        stepFrames(1);
    }
    /// A car floating at a speed the test sets; input fields are written directly.
    void loadFloating(CarSpec spec = {}) {
        spec.ground = false;
        spec.gravity = false;
        loadCar(spec);
        physicsFrame();
        // With input off, frames leave Vertical as the test wrote it, so the value lasts into the
        // physics step. The frame before this ran with input still on, hence the reset of Vertical
        // below.
        car().InputAllowed = false;
        car().Vertical = 0;
    }
};

// ---- drive torque ------------------------------------------------------------------------

TEST_F(CarSystemTest, KeyboardDriveTorqueFollowsGearAndThrottle) {
    loadFrozen();
    // With the direction of the gear the torque is 300 × vertical, against it 30000 × vertical: a
    // throttle of 0.5 gives 150 in gear 1 but 15000 in gear −1. In neutral a pressed throttle
    // leaves the old torque alone, while a zero throttle clears it.
    struct Row {
        int gear;
        float v;
        float expected;
    } rows[] = {
        {1, 0.5f, 150},    {1, -0.5f, -15000}, {1, 0, 0},      {3, 1, 300},
        {-1, 0.5f, 15000}, {-1, -0.5f, -150},  {-1, 0, 0},     {0, 0.5f, 123},
        {0, -0.5f, 123},   {0, 0, 0},          {-1, -1, -300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("gear {} vertical {}", r.gear, r.v));
        car().CurrentGear = r.gear;
        // A marker that none of the torque rules yields, so a row that expects 123 shows that the
        // frame did not write the torque.
        car().torque = 123;
        script().setAxisRaw("Vertical", r.v);
        stepFrames(1);
        EXPECT_FLOAT_EQ(car().torque, r.expected);
    }
}

TEST_F(CarSystemTest, SpeedLimitAndGearChangeCutOnlyForwardDrive) {
    loadFrozen();
    // MaxSpeed is 100 in the test scene and the limit starts at exactly that value: 99.9 still
    // drives. During either cut, reverse throttle in gear 1 gives 300 × −0.5 = −150 and not the
    // −15000 of a car that is free to drive.
    struct Row {
        float kph;
        bool gearChanged;
        float v;
        float expected;
        bool movementAllowed;
    } rows[] = {
        {99.9f, true, 0.5f, 150, true},  {100, true, 0.5f, 0, false},
        {100, true, -0.5f, -150, false}, {140, true, 0, 0, false},
        {50, false, 0.5f, 0, true},      {50, false, -0.5f, -150, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("kph {} gearChanged {} vertical {}", r.kph, r.gearChanged, r.v));
        car().CurrentGear = 1;
        car().kph = r.kph;
        car().GearChanged = r.gearChanged;
        car().torque = 123;
        script().setAxisRaw("Vertical", r.v);
        stepFrames(1);
        // MovementAllowed follows the speed limit alone; the gear change rows at 50 km/h keep it
        // true although forward torque is cut.
        EXPECT_EQ(car().MovementAllowed, r.movementAllowed);
        EXPECT_FLOAT_EQ(car().torque, r.expected);
    }
}

TEST_F(CarSystemTest, TouchDriveTorqueFollowsPedalAndToggle) {
    // The touch flag goes in through the restart, before the car is loaded. The assert on
    // inputType below makes sure that the car took it up, as the rest of the test would mean
    // little with a keyboard car.
    restart({"--touch"});
    loadFrozen();
    ASSERT_EQ(input().inputType, game::CarInput::InputType::Touch);
    touch().Gas(true);
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().torque, 300);

    // The toggle flips the car's direction and the pedal side's Drive flag at once, without a
    // frame between; the torque follows in the next frame, with the gas still held.
    touch().ChangeGear();
    EXPECT_FALSE(car().Forward);
    EXPECT_FALSE(touch().Drive);
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().torque, -300);
    EXPECT_TRUE(logs().contains("Movement Direction Changed To Reverse"));

    touch().Gas(false);
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().torque, 0);

    touch().ChangeGear();
    EXPECT_TRUE(car().Forward);
    EXPECT_TRUE(logs().contains("Movement Direction Changed To Drive"));
    // Two toggles leave four matching Info lines in total, so the count is not one line per
    // toggle.
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Movement Direction Changed"), 4);
    // The keyboard axis does not drive a touch car.
    script().setAxisRaw("Vertical", 1);
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().Vertical, 0);
    EXPECT_FLOAT_EQ(car().torque, 0);
}

TEST_F(CarSystemTest, NitrousAddsToTheThrottleUntilReleased) {
    CarSpec spec;
    spec.carFields = R"("HaveNitrous": true)";
    loadFrozen(spec);
    car().CurrentGear = 1;
    script().setAxisRaw("Vertical", 0.5f).buttonDown("Nitrous");
    stepFrames(1);
    EXPECT_TRUE(car().NitrousAllowed);
    // Nitrous gives 600 and the half throttle adds 300 × 0.5 = 150, so the sum is 750.
    EXPECT_FLOAT_EQ(car().torque, 600 + 300 * 0.5f);

    // At the speed limit the cut replaces the nitrous torque.
    car().kph = 100;
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().torque, 0);
    // Takes the car back under the limit, so that the next check sees only the effect of the
    // released button.
    car().kph = 0;

    script().buttonUp("Nitrous");
    stepFrames(1);
    EXPECT_FALSE(car().NitrousAllowed);
    EXPECT_FLOAT_EQ(car().torque, 150);

    // A failed run takes neither nitrous nor throttle.
    car().GameOver = true;
    // The torque still holds 150 from the frame before, so it is cleared by hand. The axis stays
    // at 0.5, so a throttle that was still obeyed would bring the 150 back and fail the check.
    car().torque = 0;
    script().buttonDown("Nitrous");
    stepFrames(1);
    EXPECT_FALSE(car().NitrousAllowed);
    EXPECT_FLOAT_EQ(car().torque, 0);
}

TEST_F(CarSystemTest, TouchNitrousIsSixHundred) {
    restart({"--touch"});
    CarSpec spec;
    spec.carFields = R"("HaveNitrous": true)";
    loadFrozen(spec);
    script().buttonDown("Nitrous");
    stepFrames(1);
    // No pedal is pressed here, so the 600 comes from the nitrous alone.
    EXPECT_FLOAT_EQ(car().torque, 600);
}

// ---- steering ----------------------------------------------------------------------------

TEST_F(CarSystemTest, KeyboardSteerAngleNarrowsWithSpeedAndIgnoresCarSensitivity) {
    CarSpec spec;
    spec.carFields = R"("Senstivity": 2)";
    loadFrozen(spec);
    // The largest angle falls in a line from 30 at rest to 10 at 100 km/h and stays at 10 above
    // that. At 25 km/h it is 25, and an axis of −0.5 gives −12.5; at 150 km/h it is 10, and 0.5
    // gives 5. A sensitivity of 2 would double these if it counted.
    struct Row {
        float kph, horizontal, angle;
    } rows[] = {{0, 1, 30}, {50, 1, 20}, {100, -1, -10}, {150, 0.5f, 5}, {25, -0.5f, -12.5f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("kph {} horizontal {}", r.kph, r.horizontal));
        car().kph = r.kph;
        script().setAxisRaw("Horizontal", r.horizontal);
        stepFrames(1);
        EXPECT_FLOAT_EQ(car().angle, r.angle);
        EXPECT_FLOAT_EQ(car().Horizontal, r.horizontal);
    }
    // The steered (front) wheels take the angle, the rear ones do not.
    EXPECT_FLOAT_EQ(wheel(0).steerAngle, -12.5f);
    EXPECT_FLOAT_EQ(wheel(1).steerAngle, -12.5f);
    EXPECT_FLOAT_EQ(wheel(2).steerAngle, 0);
}

TEST_F(CarSystemTest, TouchSteerAngleUsesStoredAndCarSensitivity) {
    // Stored before the restart and the load, so that the value is there when the new car reads
    // its settings.
    game::SaveFiles::saveFloat("Senstivity", 1.0f);
    restart({"--touch"});
    CarSpec spec;
    spec.carFields = R"("Senstivity": 0.5)";
    loadFrozen(spec);
    // Tilt layout (the default): Horizontal = tilt x × (stored sensitivity + 1).
    script().tilt({0.3f, 0, -0.95f});
    car().kph = 50;
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().Horizontal, 0.6f);
    // The tilt of 0.3 times (1 + 1) gives 0.6. At 50 km/h the largest angle is 20, and the car's
    // own sensitivity halves the product: 0.6 × 0.5 × 20 = 6 degrees.
    EXPECT_FLOAT_EQ(car().angle, 0.6f * 0.5f * 20);
}

TEST_F(CarSystemTest, InputAllowedFalseFreezesEveryInputField) {
    CarSpec spec;
    spec.carFields = R"("HaveNitrous": true)";
    loadFrozen(spec);
    car().InputAllowed = false;
    // These values differ from what the scripted input would produce (an axis of 1, an angle of
    // 30, the full handbrake), so a single write by the frame code would show.
    car().Vertical = 0.25f;
    car().Horizontal = -0.25f;
    car().angle = 7;
    car().handBrake = 5;
    script().setAxisRaw("Vertical", 1).setAxisRaw("Horizontal", 1).buttonDown("Handbrake");
    script().buttonDown("Nitrous");
    stepFrames(2);
    EXPECT_FLOAT_EQ(car().Vertical, 0.25f);
    EXPECT_FLOAT_EQ(car().Horizontal, -0.25f);
    EXPECT_FLOAT_EQ(car().angle, 7);
    EXPECT_FLOAT_EQ(car().handBrake, 5);
    EXPECT_FALSE(car().NitrousAllowed);
}

// ---- set-up ------------------------------------------------------------------------------

TEST_F(CarSystemTest, DifficultySetsHitPointsAndTheHealthBar) {
    // The stored difficulties 0 to 3 stand for 200, 100, 50 and 10 hit points, and a missing file
    // counts like 1. An unknown number such as 7 leaves the 42 from the scene, a value that no
    // known difficulty gives.
    struct Row {
        int difficulty;  // −1: nothing stored
        float health;
    } rows[] = {{-1, 100}, {0, 200}, {1, 100}, {2, 50}, {3, 10}, {7, 42}};
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("difficulty {}", r.difficulty));
        // Rows share one data folder, so the file of the row before has to go, or the row with
        // nothing stored would read an old value.
        std::filesystem::remove(dataDir() / "Difficulty");
        if (r.difficulty >= 0) game::SaveFiles::saveInt("Difficulty", r.difficulty);
        CarSpec spec;
        spec.carFields = R"("Health": 42)";
        spec.healthFields = R"("HealthSlider": "#Bar", "Armor": 4)";
        spec.extraObjects =
            R"(, {"name": "Bar", "components": [{"type": "Slider", "maxValue": 300}]})";
        loadCar(spec);
        EXPECT_FLOAT_EQ(car().Health, r.health);
        auto* bar = find("Bar")->getComponent<eng::Slider>();
        // The bar is set only from a known difficulty's hit points.
        EXPECT_FLOAT_EQ(bar->value, r.difficulty == 7 ? 42 : r.health);
    }
    stepFrames(1);
    // These checks look at the car of the last row, after its first frame. The 4 is the Armor
    // written in the Health component's fields.
    EXPECT_FLOAT_EQ(car().DamageDefender, 4);
    EXPECT_EQ(body().centerOfMass, eng::Vec3(0, 0.1f, 0));
    EXPECT_TRUE(car().EngineState);
}

// ---- starting gear and gearbox -------------------------------------------------------------

TEST_F(CarSystemTest, StartingGearIsPickedOnlyBelowPointFourMetresPerSecond) {
    CarSpec spec;
    // Without gear bands the gearbox has nothing to change, so a new gear can only come from the
    // starting rule.
    spec.gears = "[]";
    loadFloating(spec);
    // At 0.39 m/s the sign of Vertical picks gear 1, −1 or 0, and Forward set to false turns a
    // positive throttle into −1 as well. At exactly 0.4 m/s the old gear stays, which is why those
    // two rows keep 0 and 2.
    struct Row {
        float speed, vertical;
        bool forward;
        int before, after;
    } rows[] = {
        {0.39f, 0.5f, true, 0, 1},    {0.39f, -0.5f, true, 0, -1},  {0.39f, 0, true, 3, 0},
        {0.39f, 0.5f, false, -1, -1}, {0.39f, -0.5f, false, 1, -1}, {0, 0.5f, true, -1, 1},
        {0.4f, 0.5f, true, 0, 0},     {0.4f, -0.5f, true, 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(
            fmt::format("speed {} vertical {} forward {}", r.speed, r.vertical, r.forward));
        body().setVelocity({0, 0, r.speed});
        car().Vertical = r.vertical;
        car().Forward = r.forward;
        car().CurrentGear = r.before;
        physicsFrame();
        EXPECT_EQ(car().CurrentGear, r.after);
    }
}

TEST_F(CarSystemTest, TouchStartingGearFollowsPedalAndToggle) {
    restart({"--touch"});
    CarSpec spec;
    spec.gears = "[]";
    loadFloating(spec);
    struct Row {
        bool accelerate, forward;
        int after;
    } rows[] = {{true, true, 1}, {true, false, -1}, {false, true, 0}, {false, false, 0}};
    for (const Row& r : rows) {
        body().setVelocity({0, 0, 0.2f});
        // No row expects 5, so a gear that the step failed to write cannot pass for a right
        // answer.
        car().CurrentGear = 5;
        car().Accelerate = r.accelerate;
        car().Forward = r.forward;
        physicsFrame();
        EXPECT_EQ(car().CurrentGear, r.after) << r.accelerate << r.forward;
    }
}

TEST_F(CarSystemTest, GearPassChangesByTheBands) {
    CarSpec spec;
    spec.gears = R"([{"GearNumber":1,"MinimumSpeed":5,"MaximumSpeed":20},
                     {"GearNumber":2,"MinimumSpeed":10,"MaximumSpeed":40},
                     {"GearNumber":3,"MinimumSpeed":35,"MaximumSpeed":60},
                     {"GearNumber":4,"MinimumSpeed":55,"MaximumSpeed":80}])";
    // A gear changes up from its MaximumSpeed on and down from its MinimumSpeed on, both limits
    // included. From gear 4 at 10 km/h three passes go down past 55, 35 and 10 to gear 1, whose
    // band from 5 to 20 holds the speed. The row at 3 km/h is about 0.83 m/s, above the 0.4 m/s of
    // the starting gear rule, so that rule stays out of it.
    struct Row {
        int before;
        float kph;
        int after;
        const char* what;
    } rows[] = {
        {1, 19.9f, 1, "below the band's top"},
        {1, 20, 2, "exactly at the top changes up"},
        {1, 45, 3, "one pass climbs several gears"},
        {1, 95, 4, "climbs to the top gear and stops there"},
        {4, 95, 4, "no change up from the top gear"},
        {2, 10, 1, "exactly at the bottom changes down"},
        {2, 10.1f, 2, "above the bottom"},
        {1, 3, 1, "no change down from first gear"},
        {4, 10, 1, "one change down per wheel: four passes a step"},
        {0, 50, 0, "neutral has no entry"},
        {-1, 50, -1, "reverse has no entry"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("gear {} at {} km/h: {}", r.before, r.kph, r.what));
        // Loaded anew for each row, since a change closes the GearChanged latch and a latch left
        // closed would spoil the check of the next row.
        loadFloating(spec);
        car().CurrentGear = r.before;
        setSpeedKph(r.kph);
        physicsFrame();
        // The rows stand right on band limits, where the smallest rounding of the speed would
        // change the outcome, so the controller's kph must equal the row's value exactly.
        ASSERT_EQ(car().kph, r.kph);
        EXPECT_EQ(car().CurrentGear, r.after);
        EXPECT_EQ(car().GearChanged, r.after == r.before);
    }
}

TEST_F(CarSystemTest, GearChangeCutsTorqueUntilTheLatchReopensInRealTime) {
    CarSpec spec;
    spec.carFields = R"("GearChangeSpeed": 0.2)";
    loadFloating(spec);
    car().CurrentGear = 1;
    // 25 km/h lies above the 20 where gear 1 ends and below the 40 where gear 2 ends, so exactly
    // one change up takes place.
    setSpeedKph(25);
    physicsFrame();
    EXPECT_EQ(car().CurrentGear, 2);
    EXPECT_FALSE(car().GearChanged);
    EXPECT_FALSE(car().gearIsChanged());
    EXPECT_EQ(car().backfirePops(), 1);  // above 10 km/h a change pops once

    // Changes while the latch is closed move the gear without a new cut or pop.
    setSpeedKph(45);
    physicsFrame();
    EXPECT_EQ(car().CurrentGear, 3);
    EXPECT_EQ(car().backfirePops(), 1);

    // In slow motion the cut still lasts 0.2 s of real time.
    engine().setTimeScale(0.1f);
    const double start = engine().time().unscaledTime;
    // The second condition ends the loop after one second of real time, so a latch that stays
    // closed fails the checks below and does not hang the test.
    while (!car().GearChanged && engine().time().unscaledTime - start < 1)
        engine().step(0.01);
    const double elapsed = engine().time().unscaledTime - start;
    // The latch closed within the first of two physics frames of 0.02 s that ran before the clock
    // was read, so up to 0.04 s of the cut may already be over. The upper bound allows one more
    // frame of 0.01 s.
    EXPECT_GT(elapsed, 0.2 - 0.04 - 1e-6);
    EXPECT_LT(elapsed, 0.2 + 0.011);
    EXPECT_TRUE(car().gearIsChanged());
    // The end of the cut gives full torque in drive below the limit, whatever the throttle.
    EXPECT_FLOAT_EQ(car().torque, 300);
    engine().step(0.01);
    EXPECT_FLOAT_EQ(car().torque, 0);  // the next frame's rule: no throttle, no torque
}

TEST_F(CarSystemTest, GearChangeBackfiresOnlyAboveTenKph) {
    CarSpec spec;
    spec.gears = R"([{"GearNumber":1,"MinimumSpeed":0,"MaximumSpeed":10},
                     {"GearNumber":2,"MinimumSpeed":5,"MaximumSpeed":40}])";
    // The first band ends at 10, so both speeds change up to gear 2 and only the pop tells them
    // apart: none at exactly 10, one at 10.1.
    for (float kph : {10.0f, 10.1f}) {
        loadFloating(spec);
        car().CurrentGear = 1;
        setSpeedKph(kph);
        physicsFrame();
        ASSERT_EQ(car().kph, kph);
        EXPECT_EQ(car().CurrentGear, 2);
        EXPECT_EQ(car().backfirePops(), kph > 10 ? 1 : 0) << kph;
    }
}

// ---- backfire ----------------------------------------------------------------------------

class BackfireTest : public CarSystemTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because loading the car needs the engine.
        CarSystemTest::SetUp();
        CarSpec spec;
        spec.carFields = R"("Backfire": ["#Exhaust"])";
        spec.extraObjects = R"(, {"name": "Exhaust", "components": [
            {"type": "ParticleSystem", "playOnAwake": false, "loop": false, "duration": 0.1}]})";
        loadFrozen(spec);  // time scale 0: only real-time waits move
    }
    /// Runs frames of 5 ms for `seconds` of real time and returns the pops of each
    /// 0.115 s slot after the start (slot k collects pops in [k·0.115, (k+1)·0.115)),
    /// counting from `before` pops (those made just now land in slot 0).
    std::vector<int> popsBySlot(double seconds, int before = -1) {
        // Slots are added only when a pop arrives: a silent slot between two pops holds 0, but
        // silence after the last pop adds nothing. The tests can therefore compare whole vectors,
        // and a late extra pop makes the vector longer.
        std::vector<int> slots;
        const double start = engine().time().unscaledTime;
        int last = before < 0 ? car().backfirePops() : before;
        auto record = [&](double t) {
            const int now = car().backfirePops();
            if (now == last) return;
            // The small addend keeps a time that rounding left just short of a slot's start from
            // landing in the slot before. A pop seen at 0.235 s gives 0.235 / 0.115 = 2.04 and
            // goes to slot 2.
            const size_t slot = size_t((t + 1e-9) / 0.115);
            if (slots.size() <= slot) slots.resize(slot + 1);
            slots[slot] += now - last;
            last = now;
        };
        // Runs before the first frame, so pops made by the caller just before are counted in slot
        // 0. With the default `before` the count starts at the present value and this call adds
        // nothing.
        record(0);
        while (engine().time().unscaledTime - start < seconds) {
            engine().step(0.005);
            record(engine().time().unscaledTime - start);
        }
        return slots;
    }
};

TEST_F(BackfireTest, OneCallPopsItsCountSpacedInRealTime) {
    car().DoBackFire(3);
    EXPECT_EQ(car().backFireTimes(), 2);
    EXPECT_TRUE(find("Exhaust")->getComponent<eng::ParticleSystem>()->isPlaying());
    // The first pop comes with the call itself, the other two after waits. The 0.5 s reach past
    // the end of the fourth slot at 0.46 s, so a fourth pop would be seen.
    EXPECT_EQ(popsBySlot(0.5, 0), (std::vector<int>{1, 1, 1}));
}

TEST_F(BackfireTest, ZeroOrNegativeCountOnlyStoresIt) {
    // The count is kept as given, even below zero, and no pop is made, so the plain call after the
    // loop starts from a pop count of 0.
    for (int n : {0, -2}) {
        car().DoBackFire(n);
        EXPECT_EQ(car().backFireTimes(), n);
    }
    EXPECT_EQ(car().backfirePops(), 0);
    car().DoBackFire();
    EXPECT_EQ(popsBySlot(0.3, 0), std::vector<int>{1});  // one pop, no wait
}

TEST_F(BackfireTest, OverlappingCallsShareOneCounter) {
    // A burst calls DoBackFire(n) n times in a row; every pending wait reads the shared
    // counter when it resumes.
    struct Row {
        int n;
        std::vector<int> slots;
    } rows[] = {{1, {1}}, {2, {2, 2}}, {3, {3, 3, 1}}, {4, {4, 4, 2}}};
    // The slots fit waits that pop, count down and go on only while the counter is above 0. For n
    // = 3 the calls pop three times and leave 2; the three waits pop and count to 1, 0 and −1, so
    // only the first waits again: 3, 3, 1. For n = 4 two of them go on, which gives 4, 4, 2.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        // Read before the calls, because their first pops come at once and have to be counted in
        // slot 0.
        const int before = car().backfirePops();
        for (int i = 0; i < r.n; ++i)
            car().DoBackFire(r.n);
        EXPECT_EQ(popsBySlot(0.6, before), r.slots);
    }
}

TEST_F(BackfireTest, KeyboardThrottleReleaseBurstsFromFifteenKph) {
    for (float kph : {14.9f, 15.0f}) {
        SCOPED_TRACE(kph);
        car().kph = kph;
        // The throttle is held for one frame first, as the burst belongs to the change from
        // pressed to released and not to a throttle at zero.
        script().setAxisRaw("Vertical", 1);
        stepFrames(1);
        const int before = car().backfirePops();
        script().setAxisRaw("Vertical", 0);
        stepFrames(1);
        const int burst = car().backfirePops() - before;
        if (kph < 15) {
            EXPECT_EQ(burst, 0);
        } else {
            // n calls of DoBackFire(n): n pops at once and the counter left at n − 1.
            EXPECT_GE(burst, 1);
            EXPECT_LE(burst, 9);
            EXPECT_EQ(car().backFireTimes(), burst - 1);
        }
        stepFrames(1);  // a held zero does not burst again
        EXPECT_EQ(car().backfirePops() - before, burst);
        // Lets the pops that are still waiting run out, so that none of them is counted in the
        // next row.
        popsBySlot(1.5);
    }
}

TEST_F(BackfireTest, BurstSizesCoverOneToNine) {
    std::set<int> seen;
    // The size of a burst is random. If the nine sizes are equally likely, the chance that 200
    // draws miss one of them is about 5 in ten billion.
    for (int i = 0; i < 200; ++i) {
        const int before = car().backfirePops();
        car().backFireBurst();
        seen.insert(car().backfirePops() - before);
        // Puts the shared counter back to 0 before the next draw. No frame runs in this loop, so
        // waiting pops cannot mix into the counts.
        car().DoBackFire(0);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Reuses the slot counting with a touch car. The car is loaded without the exhaust of the base
// class, since these tests look only at the number of pops.
class TouchBackfireTest : public BackfireTest {
  protected:
    void SetUp() override {
        // Calls the fixture's set-up directly and skips the one of BackfireTest, which would load
        // a keyboard car before the restart.
        CarFixture::SetUp();
        restart({"--touch"});
        loadFrozen();
    }
};

TEST_F(TouchBackfireTest, GasReleaseBurstsOnlyInAForwardGearFromFifteenKph) {
    struct Row {
        int gear;
        float kph;
        bool bursts;
    } rows[] = {{1, 15, true}, {1, 14.9f, false}, {0, 30, false}, {-1, 30, false}, {3, 80, true}};
    // Speed alone is not enough: at 30 km/h neutral and reverse stay silent, while gear 1 bursts
    // from exactly 15 on.
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("gear {} kph {}", r.gear, r.kph));
        car().CurrentGear = r.gear;
        car().kph = r.kph;
        const int before = car().backfirePops();
        touch().Gas(true);
        EXPECT_EQ(car().backfirePops(), before);
        touch().Gas(false);
        // Checked without a frame in between, since the burst is made inside the call that lets go
        // of the pedal.
        EXPECT_EQ(car().backfirePops() > before, r.bursts);
        popsBySlot(1.5);
    }
}

// ---- signal cycle ------------------------------------------------------------------------

TEST_F(CarSystemTest, HandbrakeRunsTheSignalCycle) {
    loadFloating();
    touch().Handbrake(true);
    EXPECT_TRUE(car().RealHandbrake);
    EXPECT_TRUE(car().Handbraking);
    EXPECT_FLOAT_EQ(car().handBrake, car().brakeTorque);  // HAND brakes like the button
    double clearedAt = -1, setAgainAt = -1;
    const double start = engine().time().unscaledTime;
    // 75 frames of 0.02 s make 1.5 s, enough to see the flag cleared at half a second and set
    // again at one second.
    for (int i = 0; i < 75; ++i) {
        physicsFrame();
        const double t = engine().time().unscaledTime - start;
        // Only the first time is kept: −1 means not seen yet, and the return of the flag counts
        // only after it has been cleared.
        if (!car().signalFinished() && clearedAt < 0) clearedAt = t;
        if (clearedAt >= 0 && car().signalFinished() && setAgainAt < 0) setAgainAt = t;
    }
    EXPECT_NEAR(clearedAt, 0.5, 0.03);
    EXPECT_NEAR(setAgainAt, 1.0, 0.03);
}

// ---- lights ------------------------------------------------------------------------------

TEST_F(CarSystemTest, LightsFollowGearAndThrottle) {
    CarSpec spec;
    spec.carFields =
        R"("BrakeMaterial": {"color": [0, 0, 1]}, "ReverseMaterial": {"color": [0, 0, 1]},
        "Brakelight": [1, 0, 0], "Brakelightnormal": [0.2, 0, 0],
        "Reverselight": [1, 1, 1], "Reverselightnormal": [0.1, 0.1, 0.1])";
    loadFloating(spec);
    // Blue is none of the four light colours, so a material that is still blue was not written in
    // that step.
    const eng::Color on{1, 0, 0, 1}, off{0.2f, 0, 0, 1}, rev{1, 1, 1, 1},
        revOff{0.1f, 0.1f, 0.1f, 1}, untouched{0, 0, 1, 1};
    // In a forward gear only negative throttle lights the brake light, and the reverse material is
    // left alone. In neutral and reverse it is the other way round: positive throttle lights the
    // brake light and negative throttle the reverse light.
    struct Row {
        int gear;
        float v;
        eng::Color brake, reverse;
    } rows[] = {
        {1, -0.5f, on, untouched}, {2, 0.5f, off, untouched}, {1, 0, off, untouched},
        {0, -0.5f, off, rev},      {0, 0.5f, on, revOff},     {0, 0, off, revOff},
        {-1, 0.5f, on, revOff},    {-1, -1, off, rev},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("gear {} vertical {}", r.gear, r.v));
        car().BrakeMaterial->color = untouched;
        car().ReverseMaterial->color = untouched;
        car().CurrentGear = r.gear;
        car().Vertical = r.v;
        // 10 km/h is about 2.8 m/s, too fast for the starting gear rule to replace the gear of the
        // row. Gear 2 may drop to 1, as its band begins at 15, but that is still a forward gear.
        setSpeedKph(10);
        physicsFrame();
        EXPECT_EQ(car().BrakeMaterial->color, r.brake);
        EXPECT_EQ(car().ReverseMaterial->color, r.reverse);
    }
}

// ---- brakes ------------------------------------------------------------------------------

/// Records the wheels' brake torques between the car's physics step and the world step.
class BrakeProbe : public eng::Component {
  public:
    // Not owned, and read in each physics step without a check, so a test has to set it before it
    // runs a frame.
    game::CarSystem* car = nullptr;
    std::vector<float> brakes;
    void onPhysicsStep() override {
        // Cleared at each step, so the list holds the wheels of the latest step only, in the order
        // of the car's Wheels.
        brakes.clear();
        for (auto& w : car->Wheels)
            brakes.push_back(w->brakeTorque);
    }
};

TEST_F(CarSystemTest, LastRearWheelLosesTheHandbrakeInThePhysicsStep) {
    loadCar();
    auto& probe = engine().createObject("Probe").addComponent<BrakeProbe>();
    probe.car = &car();
    script().buttonDown("Handbrake");
    stepFrames(3, 0.02);
    ASSERT_EQ(probe.brakes.size(), 4u);
    // FL, FR released; RL keeps the handbrake Drift gave it; RR, last, was released after.
    EXPECT_EQ(probe.brakes, (std::vector<float>{0, 0, 30000, 0}));
    // The frame work hands the handbrake to every rear wheel again.
    EXPECT_FLOAT_EQ(wheel(2).brakeTorque, 30000);
    EXPECT_FLOAT_EQ(wheel(3).brakeTorque, 30000);
}

TEST_F(CarSystemTest, TouchFootBrakeHoldsTheFrontAndLeavesTheRear) {
    restart({"--touch"});
    loadCar();
    auto& probe = engine().createObject("Probe").addComponent<BrakeProbe>();
    probe.car = &car();
    touch().Brake(true);
    script().buttonDown("Handbrake");
    stepFrames(3, 0.02);
    // The front holds the foot brake's 60000 and both rear wheels the handbrake's 30000. While the
    // pedal is down the last rear wheel is not released; one frame after it is let go the step
    // releases that wheel again.
    EXPECT_EQ(probe.brakes, (std::vector<float>{60000, 60000, 30000, 30000}));
    touch().Brake(false);
    stepFrames(1, 0.02);
    EXPECT_EQ(probe.brakes, (std::vector<float>{0, 0, 30000, 0}));
}

TEST_F(CarSystemTest, WheelAtZeroIsFrontButNeitherSteeredNorHandbraked) {
    CarSpec spec;
    spec.carFields = R"("driveType": "FrontWheelDrive")";
    loadFrozen(spec);
    // Moves the front left wheel to z = 0, right on the border between front and rear. For the
    // drive it still counts as front, but it gets neither the steering, which the wheel at z = 1.3
    // gets, nor the handbrake, which the wheels at z = −1.3 get.
    wheel(0).transform().setLocalPosition({-0.8f, 0, 0});
    car().CurrentGear = 1;
    script().setAxisRaw("Vertical", 1).setAxisRaw("Horizontal", 1).buttonDown("Handbrake");
    stepFrames(1);
    EXPECT_FLOAT_EQ(wheel(0).motorTorque, 300);  // drives as a front wheel
    EXPECT_FLOAT_EQ(wheel(0).steerAngle, 0);
    EXPECT_FLOAT_EQ(wheel(0).brakeTorque, 0);
    EXPECT_FLOAT_EQ(wheel(1).steerAngle, 30);
    EXPECT_FLOAT_EQ(wheel(2).motorTorque, 0);  // front-wheel drive leaves the rear
    EXPECT_FLOAT_EQ(wheel(2).brakeTorque, 30000);
}

// ---- drift -------------------------------------------------------------------------------

class DriftTest : public CarSystemTest {
  protected:
    void load(const std::string& fields) {
        CarSpec spec;
        // The extra fields are joined with a comma only when there are some, since a comma before
        // the closing brace would not be valid JSON.
        spec.carFields = R"("TiresSmokeParticles": ["#Smoke"], "Skidmarks": ["#Skid"])" +
                         (fields.empty() ? "" : ", " + fields);
        spec.extraObjects = R"(, {"name": "Smoke", "components": [
              {"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "Skid", "components": [{"type": "TrailRenderer", "emitting": false}]})";
        loadCar(spec);
        stepFrames(30, 0.02);  // settle on the ground
    }
    bool effectsOn() {
        const bool smoke = find("Smoke")->getComponent<eng::ParticleSystem>()->isEmitting();
        const bool skid = find("Skid")->getComponent<eng::TrailRenderer>()->emitting;
        // Smoke and skid marks must switch together. A mismatch is reported here, so the callers
        // need to check only one value.
        EXPECT_EQ(smoke, skid);
        return smoke && skid;
    }
    float rearStiffness(int i) { return wheel(i).sidewaysFriction.stiffness; }
};

TEST_F(DriftTest, FullGripWithoutSlideAndTheFloorWithTheHandbrake) {
    load(R"("DriftPower": 8, "MinimumFriction": 3)");
    // At rest the tyres barely slip sideways.
    EXPECT_NEAR(car().DriftFriction, 8, 0.01f);
    EXPECT_NEAR(rearStiffness(2), 8, 0.01f);
    EXPECT_NEAR(rearStiffness(3), 8, 0.01f);
    EXPECT_FLOAT_EQ(wheel(0).sidewaysFriction.stiffness, 1);  // front wheels keep theirs
    EXPECT_FALSE(effectsOn());

    script().buttonDown("Handbrake");
    stepFrames(3, 0.02);
    EXPECT_FLOAT_EQ(car().DriftFriction, 3);
    EXPECT_FLOAT_EQ(rearStiffness(2), 3);
    EXPECT_TRUE(effectsOn());  // 3 < 8 / 1.654

    script().buttonUp("Handbrake");
    stepFrames(5, 0.02);
    EXPECT_NEAR(car().DriftFriction, 8, 0.01f);
    EXPECT_FALSE(effectsOn());
}

TEST_F(DriftTest, WithoutDriftPowerTheStiffnessIsTheFloorAndNoEffects) {
    // The effects start below DriftPower / 1.654, which is 0 here, and a stiffness of 3 can never
    // be below that, even with the handbrake pulled.
    load(R"("DriftPower": 0, "MinimumFriction": 3)");
    EXPECT_FLOAT_EQ(rearStiffness(2), 3);
    script().buttonDown("Handbrake");
    stepFrames(3, 0.02);
    EXPECT_FLOAT_EQ(rearStiffness(3), 3);
    EXPECT_FALSE(effectsOn());
}

TEST_F(DriftTest, SidewaysSlideLowersGripToTheFloorAndShowsEffects) {
    load(R"("DriftPower": 8, "MinimumFriction": 2)");
    body().setVelocity({6, 0, 0});  // thrown sideways: slip far beyond 1/3
    stepFrames(2, 0.02);
    // The stiffness 8 × (1 − 3 × slide) reaches the floor of 2 at a slide of 0.25, and the
    // sideways speed of 6 m/s takes the tyres well past that.
    EXPECT_FLOAT_EQ(car().DriftFriction, 2);
    EXPECT_TRUE(effectsOn());
}

TEST_F(DriftTest, RearGripFallsWithTheSlideAndTheEffectsStartBelowItsShare) {
    // With DriftPower 8 and a floor of 2 the stiffness is 8 × (1 − 3 × slide); smoke and
    // skid marks show below 8 / 1.654 = 4.837, from a slide of about 0.132. The tyres are
    // given no sideways grip, so a car pushed sideways at tan(slide) m/s keeps sliding at
    // exactly that slide.
    const struct {
        // The rows at 0.125 and 0.14 stand on both sides of the effects' threshold: 8 × 0.625 =
        // 5.0 is above 4.837 and 8 × 0.58 = 4.64 below it. At 0.3 the formula gives 0.8, so the
        // floor of 2 takes over.
        float slide, stiffness;
        bool effects;
    } rows[] = {{0.05f, 6.8f, false}, {0.1f, 5.6f, false}, {0.125f, 5.0f, false},
                {0.14f, 4.64f, true}, {0.2f, 3.2f, true},  {0.3f, 2.0f, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slide);
        restart();
        load(R"("DriftPower": 8, "MinimumFriction": 2)");
        for (int i = 0; i < 4; ++i) {
            wheel(i).sidewaysFriction.extremumValue = 0;
            wheel(i).sidewaysFriction.asymptoteValue = 0;
        }
        body().setVelocity({std::tan(r.slide), 0, 0});
        stepFrames(3, 0.02);
        eng::WheelHit hit;
        ASSERT_TRUE(wheel(3).getGroundHit(hit));
        // Checks the premise of the row: if the tyres did not really slide by this much, the
        // stiffness below would be compared with the wrong number.
        ASSERT_NEAR(hit.sidewaysSlip, r.slide, 2e-3f) << "the physics kept the slide";
        EXPECT_NEAR(car().DriftFriction, r.stiffness, 0.02f);
        EXPECT_NEAR(rearStiffness(2), r.stiffness, 0.02f);
        EXPECT_NEAR(rearStiffness(3), r.stiffness, 0.02f);
        EXPECT_EQ(effectsOn(), r.effects);
    }
}

// ---- tyre hits ---------------------------------------------------------------------------

TEST_F(CarSystemTest, TyresRollingOnAnObstacleAboveSevenKphPlayTheTyreHit) {
    // One row is above the limit of 7 km/h and one below it on the same obstacle. The third
    // repeats the fast speed on a road, so that the tag alone makes the difference.
    const struct {
        const char* groundTag;
        float kph;
        bool heard;
    } rows[] = {{"Obstacle", 20, true}, {"Obstacle", 4, false}, {"Road", 20, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(fmt::format("{} at {} km/h", r.groundTag, r.kph));
        restart();
        CarSpec spec;
        // The fixture's own ground carries the Road tag, so the plate with the tag of the row
        // takes its place.
        spec.ground = false;
        spec.extraObjects = fmt::format(
            R"(, {{"name": "Plate", "tag": "{}", "position": [0, -0.5, 0],
                  "components": [{{"type": "BoxCollider", "size": [600, 1, 600]}}]}},
                {{"template": "Audio/AudioManager"}})",
            r.groundTag);
        loadCar(spec);
        stepFrames(30, 0.02);  // settled on the plate, silent at a standstill
        auto* sounds = game::AudioManager::audioManager.get();
        ASSERT_NE(sounds, nullptr);
        eng::AudioSource* tyreHit = nullptr;
        for (auto& a : sounds->Audios)
            if (a.Name == "TireHit") tyreHit = a.audioSource.get();
        ASSERT_NE(tyreHit, nullptr);
        EXPECT_FALSE(tyreHit->isPlaying());
        setSpeedKph(r.kph);
        // Spins the wheels at the rate that fits the speed, so the tyres roll from the start and
        // do not skid. 20 km/h is 5.56 m/s, which with a radius of 0.34 m makes about 156 turns a
        // minute.
        for (int i = 0; i < 4; ++i)
            wheel(i).setRpm(r.kph / 3.6f / wheel(i).radius * 60 / 6.2831853f);
        stepFrames(20, 0.02);
        // The car must still be moving near its set speed after these frames; for the fast rows
        // that means more than 16 km/h, well above the limit of 7.
        ASSERT_GT(car().kph, r.kph * 0.8f);
        EXPECT_EQ(tyreHit->isPlaying(), r.heard);
        // Asked for again in every frame: it is always just starting.
        if (r.heard) {
            EXPECT_LT(tyreHit->time(), 0.03);
        }
    }
}

// ---- engine pitch and wheel models ---------------------------------------------------------

TEST_F(CarSystemTest, EnginePitchFormulaStaysInItsRange) {
    // In forward gears the values fit rpm / 1000 + 1.5 − 0.5 × gear: gear 4 at 1000 gives 1 − 0.5
    // = 0.5. The last two rows reach the ends of the range: gear 1 at 9000 would give 10 and is
    // held at 3, and gear 6 at 0 would give −1.5 and is held at 0.
    EXPECT_FLOAT_EQ(game::CarSystem::enginePitch(2, 700), 0.7f + 0.5f);
    EXPECT_FLOAT_EQ(game::CarSystem::enginePitch(-1, -500), 1.5f);
    EXPECT_FLOAT_EQ(game::CarSystem::enginePitch(1, 500), 1.5f);
    EXPECT_FLOAT_EQ(game::CarSystem::enginePitch(4, 1000), 0.5f);
    EXPECT_FLOAT_EQ(game::CarSystem::enginePitch(1, 9000), 3);
    EXPECT_FLOAT_EQ(game::CarSystem::enginePitch(6, 0), 0);
}

TEST_F(CarSystemTest, GasDrivesTheEnginePitchFromTheFirstWheel) {
    for (bool touchMode : {false, true}) {
        SCOPED_TRACE(touchMode);
        restart(touchMode ? std::vector<std::string>{"--touch"} : std::vector<std::string>{});
        CarSpec spec;
        spec.carFields = R"("Audio": "#Player")";
        spec.carComponents = R"(, {"type": "AudioSource", "playOnAwake": false})";
        loadCar(spec);
        auto* audio = find("Player")->getComponent<eng::AudioSource>();
        // The touch pedal, or the throttle with keyboard or pad.
        if (touchMode) touch().Gas(true);
        // Set in both modes, but a touch car ignores the axis, so there the pedal alone makes the
        // drive.
        script().setAxisRaw("Vertical", 1);
        stepFrames(60, 0.02);
        const float rpm = wheel(0).rpm();
        // Makes sure that the car really drives; with a wheel at rest the pitch would say nothing
        // about rpm.
        ASSERT_GT(rpm, 20);
        EXPECT_GT(audio->pitch, 1);
        // A second of full throttle from rest is still first gear, where the pitch is
        // 1 + rpm / 1000 (rpm of the first wheel).
        ASSERT_EQ(car().CurrentGear, 1);
        EXPECT_NEAR(audio->pitch, 1 + rpm / 1000, 0.2f);
        if (touchMode) touch().Gas(false);
        script().setAxisRaw("Vertical", 0);
        car().CurrentGear = 6;  // a pitch formula below 1 is raised to 1 once off the gas
        stepFrames(1, 0.02);
        EXPECT_FLOAT_EQ(audio->pitch, 1);
    }
}

TEST_F(CarSystemTest, WheelModelsTakeTheSimulatedPose) {
    loadCar();
    script().setAxisRaw("Vertical", 1).setAxisRaw("Horizontal", 1);
    // 0.6 s of full throttle and steering turn the wheels and move the car, so a model left at its
    // starting pose would not match.
    stepFrames(30, 0.02);
    for (int i = 0; i < 4; ++i) {
        eng::Vec3 pos;
        eng::Quat rot;
        wheel(i).getWorldPose(pos, rot);
        eng::Transform* model = wheel(i).transform().child(0);
        EXPECT_NEAR(glm::distance(model->position(), pos), 0, 1e-4f) << i;
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(model->rotation(), rot)), 1, 1e-4f) << i;
    }
}

}  // namespace
