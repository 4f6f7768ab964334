// The level's time control as a level runs it: the time states with their ramps and
// physics step lengths, pause at 0, fast forward, and the mouse-wheel development tool.
#include <gtest/gtest.h>

#include "dashboard/adjust_time_scale.h"
#include "dashboard/time_controller.h"
#include "platform/data/scene_event.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"

namespace {

// Loads small scenes holding just the time components and reads the result from the engine's own
// clock, so each check sees the scale and step that physics really runs with.
class TimeControlTest : public test::EngineFixture {
  protected:
    game::TimeController& load(bool withManager = true) {
        loadSceneText(withManager ? R"({"objects": [{"name": "Time", "components": [
            {"type": "TimeController", "timeManager": "#Time"}, {"type": "TimeManager"}]}]})"
                                  : R"({"objects": [{"name": "Time", "components": [
            {"type": "TimeController"}]}]})");
        stepFrames(1);  // start: state 2
        return *find("Time")->getComponent<game::TimeController>();
    }
    float scale() { return engine().time().timeScale; }
    float step() { return engine().time().fixedDeltaTime; }
};

TEST_F(TimeControlTest, SlowMotionRampsDownToItsFloorAndShortensThePhysicsStep) {
    auto& tc = load();
    tc.TimeState = 1;
    stepFrames(60);
    EXPECT_NEAR(scale(), 0.95f, 1e-4);
    EXPECT_NEAR(step(), 0.019f, 1e-5);
    // 16 real seconds from 1 to the floor; it stays there.
    stepSeconds(20);
    EXPECT_FLOAT_EQ(scale(), 0.2f);
    EXPECT_NEAR(step(), 0.004f, 1e-6);
}

TEST_F(TimeControlTest, SlowMotionKeepsFiftyPhysicsStepsPerRealSecond) {
    auto& tc = load();
    tc.TimeState = 1;
    stepSeconds(20);  // at the floor
    const uint64_t before = engine().time().physicsStepCount;
    stepSeconds(1);
    // One real second at the floor is 0.2 s of game time, and 0.2 / 0.004 = 50 steps.
    EXPECT_NEAR(double(engine().time().physicsStepCount - before), 50, 1);
}

TEST_F(TimeControlTest, NormalTimeClimbsBackButLeavesTheSlowPhysicsStep) {
    auto& tc = load();
    tc.TimeState = 1;
    stepSeconds(20);
    tc.TimeState = 2;
    // Eight seconds at 0.05 per second lift 0.2 to 0.6. The ten after that would lead to 1.1, so
    // they also cover the stop at 1.
    stepSeconds(8);
    EXPECT_NEAR(scale(), 0.2f + 8 * 0.05f, 1e-3);
    EXPECT_NEAR(step(), 0.004f, 1e-6) << "normal time does not touch the physics step";
    stepSeconds(10);
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_NEAR(step(), 0.004f, 1e-6);
}

TEST_F(TimeControlTest, PauseHoldsZeroWithNoPhysicsStepsAndNormalTimeTakesTwentySeconds) {
    auto& tc = load();
    tc.TimeState = 0;
    // This frame lets the controller apply state 0 before the counters are read; otherwise the
    // last running frame could count as progress during the pause.
    stepFrames(1);
    const uint64_t steps = engine().time().physicsStepCount;
    const double gameTime = engine().time().time;
    stepSeconds(2);
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(engine().time().physicsStepCount, steps);
    EXPECT_EQ(engine().time().time, gameTime);
    // Another part setting a scale is pulled back to 0 while paused.
    engine().setTimeScale(0.7f);
    stepFrames(1);
    EXPECT_EQ(scale(), 0);

    tc.TimeState = 2;
    // The climb has to run on real time, since game time stands still at scale 0. From 0, ten
    // seconds at 0.05 per second give 0.5.
    stepSeconds(10);
    EXPECT_NEAR(scale(), 0.5f, 2e-3);
    stepSeconds(10);
    EXPECT_NEAR(scale(), 1.0f, 2e-3);
}

TEST_F(TimeControlTest, NormalTimePullsHigherScalesDownToOne) {
    // load() leaves the controller in state 2, so no state is set here. The way down has no ramp,
    // unlike the climb: one frame is enough.
    load();
    engine().setTimeScale(1.6f);
    stepFrames(1);
    EXPECT_FLOAT_EQ(scale(), 1);
}

TEST_F(TimeControlTest, FastForwardOvershootsForOneFrameThenHoldsTwo) {
    auto& tc = load();
    tc.TimeState = 3;
    // 1.9 is still below 2, so the 0.1 s frame adds its full 2.0 and gives 3.9. The next frame
    // finds the scale above 2 and sets it to 2.
    engine().setTimeScale(1.9f);
    stepFrames(1, 0.1);
    EXPECT_NEAR(scale(), 3.9f, 1e-4);
    stepFrames(1, 0.1);
    EXPECT_FLOAT_EQ(scale(), 2);
    // From 1 it reaches 2 within about a tenth of a second.
    engine().setTimeScale(1);
    stepFrames(6);
    EXPECT_FLOAT_EQ(scale(), 2);
    // Time scales above 1 take more physics steps per frame.
    const uint64_t before = engine().time().physicsStepCount;
    stepSeconds(1);
    // The step is still 0.02 because this run never entered slow motion: 2 s of game time / 0.02 =
    // 100 steps.
    EXPECT_NEAR(double(engine().time().physicsStepCount - before), 100, 1);
}

TEST_F(TimeControlTest, WithoutATimeManagerSlowAndNormalTimeChangeNothing) {
    auto& tc = load(false);
    // With a manager, state 1 would lower 0.5 and state 2 would raise it, so an unchanged value
    // proves that neither acted.
    engine().setTimeScale(0.5f);
    for (int state : {1, 2}) {
        tc.TimeState = state;
        stepFrames(30);
        EXPECT_FLOAT_EQ(scale(), 0.5f) << "state " << state;
        EXPECT_FLOAT_EQ(step(), 0.02f);
    }
    tc.TimeState = 7;  // unknown: nothing
    stepFrames(3);
    EXPECT_FLOAT_EQ(scale(), 0.5f);
}

TEST_F(TimeControlTest, TimeNormalRestoresFullSpeedAtOnce) {
    loadSceneText(R"({"objects": [{"name": "Button", "components": [{"type": "TimeNormal"}]}]})");
    engine().setTimeScale(0.2f);
    // No frame runs between the call and the check, so the method itself must write the scale.
    eng::invokeMethod(*find("Button"), "TimeNormal", "NormalTime", {});
    EXPECT_FLOAT_EQ(scale(), 1);
}

// Reuses scale() and step() but not load(): without a TimeController in the scene, no ramp works
// against the scale the wheel sets.
class AdjustTimeScaleTest : public TimeControlTest {
  protected:
    void SetUp() override {
        TimeControlTest::SetUp();
        loadSceneText(R"({"objects": [{"name": "Tool", "components": [
            {"type": "RectTransform"}, {"type": "Text"}, {"type": "AdjustTimeScale"}]}]})");
        stepFrames(1);
    }
    void scrollFrame(float notches) {
        eng::ScriptedInput(engine()).scroll(notches);
        stepFrames(1);
    }
    std::string label() { return find("Tool")->getComponent<eng::Text>()->text; }
};

// A notch is worth 0.1, and the bound is tested on the scale before the change, not on the result.
// So 0.95 may rise to 1.05 and 0.2 may drop to 0.1.
TEST_F(AdjustTimeScaleTest, TheWheelStepsTheScaleWithinItsBoundsAndSetsThePhysicsStep) {
    struct Case {
        float from;
        float notches;
        float expected;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, -1, 0.9f, "Time Scale : 0.90"},
        {0.95f, 1, 1.05f, "Time Scale : 1.05"},
        {1.05f, 1, 1.05f, "Time Scale : 1.05"},   // at or above 1: up does nothing
        {0.15f, -1, 0.15f, "Time Scale : 0.15"},  // below 0.2: down does nothing
        {0.2f, -1, 0.1f, "Time Scale : 0.10"},
    };
    for (const Case& c : cases) {
        engine().setTimeScale(c.from);
        scrollFrame(c.notches);
        EXPECT_NEAR(scale(), c.expected, 1e-4) << "from " << c.from;
        // The step is written even when the scale is held: the 0.15 row follows one that left
        // 0.021 and still expects 0.15 * 0.02 = 0.003.
        EXPECT_NEAR(step(), c.expected * 0.02f, 1e-6) << "from " << c.from;
        EXPECT_EQ(label(), c.text);
    }
    // Without wheel movement nothing is written.
    engine().setTimeScale(0.6f);
    stepFrames(2);
    EXPECT_FLOAT_EQ(scale(), 0.6f);
    EXPECT_EQ(label(), "Time Scale : 0.10");
}

TEST_F(AdjustTimeScaleTest, QuittingTheApplicationPutsTimeBackToNormal) {
    engine().setTimeScale(0.4f);
    // One notch takes 0.4 to 0.3, and 0.3 * 0.02 = 0.006, so both values are off their defaults
    // before the quit.
    scrollFrame(-1);
    EXPECT_NEAR(step(), 0.006f, 1e-6);
    engine().notifyApplicationQuit();
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_FLOAT_EQ(step(), 0.02f);
}

}  // namespace
