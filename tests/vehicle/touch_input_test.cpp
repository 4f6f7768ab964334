// Touch steering and the touch pedals, on a touch platform (--touch).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "persistence/save_files.h"
#include "platform/ui/text.h"
#include "vehicle/car_fixture.h"

namespace {

using test::CarFixture;
using test::CarSpec;

// Runs the car with touch input enabled and checks how tilt, steering buttons, pedals, handbrake
// and gear toggle reach the car's fields. Tests go through loadTouch, which stores the settings,
// restarts the engine and loads the car; they then call the touch component or script a tilt, step
// frames and read the car back. The last test skips loadTouch to cover a run without the touch
// flag.
class TouchInputTest : public CarFixture {
  protected:
    void loadTouch(int layout, float sensitivity = -1) {
        // A negative argument leaves its key unsaved, so the defaults can be tested. Saving has to
        // come before the restart and load, because the stored values are read only once, at
        // creation.
        if (layout >= 0) game::SaveFiles::saveInt("TouchLayout", layout);
        if (sensitivity >= 0) game::SaveFiles::saveFloat("Senstivity", sensitivity);
        restart({"--touch"});
        CarSpec spec;
        spec.carFields = R"("Senstivity": 1)";
        spec.extraObjects = R"(, {"name": "Gear", "components": [{"type": "Text", "text": "D"}]})";
        loadCar(spec);
        // The label is looked up by object name, so this can only run once loadCar has created the
        // Gear object.
        setFieldByPath(*find("Player"), "TouchInput.GearText", test::json("\"#Gear\""), "test");
        // With time stopped, frames still process input, so steering can be checked without the
        // car moving.
        engine().setTimeScale(0);
        stepFrames(1);
    }
};

TEST_F(TouchInputTest, MissingStoredValuesGiveTiltAndDefaultSensitivity) {
    loadTouch(-1);
    EXPECT_EQ(touch().layout(), 0);
    EXPECT_FLOAT_EQ(touch().sensitivity(), 0.75f);
    script().tilt({0.5f, 0, -0.86f});
    stepFrames(1);
    // Tilt is multiplied by one plus the sensitivity: 0.5 × (1 + 0.75) = 0.875.
    EXPECT_FLOAT_EQ(car().Horizontal, 0.5f * 1.75f);
}

TEST_F(TouchInputTest, TiltSteeringIsNotClamped) {
    loadTouch(0, 1.5f);
    script().tilt({0.9f, 0, -0.43f});
    stepFrames(1);
    // 0.9 × (1 + 1.5) = 2.25, well past the ±1 where button steering stops.
    EXPECT_FLOAT_EQ(car().Horizontal, 0.9f * 2.5f);
    EXPECT_GT(car().angle, 30.0f);  // beyond the full-lock angle at standstill
}

TEST_F(TouchInputTest, StoredValuesAreReadOnceAtCreation) {
    loadTouch(3, 0.5f);
    game::SaveFiles::saveInt("TouchLayout", 0);
    game::SaveFiles::saveFloat("Senstivity", 2);
    stepFrames(2);
    EXPECT_EQ(touch().layout(), 3);
    EXPECT_FLOAT_EQ(touch().sensitivity(), 0.5f);
}

TEST_F(TouchInputTest, ButtonSteeringStepsPerFrameAndFirstPassesOneOnTheTwentySeventhFrame) {
    loadTouch(3);  // any layout but 0 and 5: buttons
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        touch().Steer(dir);
        int firstPast = 0;
        for (int frame = 1; frame <= 26; ++frame) {
            stepFrames(1);
            // After 26 frames the value is 26 × 0.0375 = 0.975; the 27th makes it 1.0125. The
            // tolerance absorbs rounding from repeated addition.
            EXPECT_NEAR(car().Horizontal, dir * 0.0375f * frame, 1e-5f) << frame;
        }
        stepFrames(1);  // the 27th frame steps past ±1 by less than a step
        EXPECT_GT(std::abs(car().Horizontal), 1);
        EXPECT_LT(std::abs(car().Horizontal), 1.0375f);
        if (std::abs(car().Horizontal) > 1) firstPast = 27;
        EXPECT_EQ(firstPast, 27);
        stepFrames(1);  // then it is pinned there
        EXPECT_FLOAT_EQ(car().Horizontal, float(dir));
        stepFrames(3);
        EXPECT_FLOAT_EQ(car().Horizontal, float(dir));
        // This also brings Horizontal back to 0, from which the pass for the other direction must
        // start.
        touch().Steer(0);  // released: straight at once
        stepFrames(1);
        EXPECT_FLOAT_EQ(car().Horizontal, 0);
    }
}

TEST_F(TouchInputTest, TouchHandbrakeHoldsUntilLetGo) {
    loadTouch(3);
    touch().Handbrake(true);
    EXPECT_FLOAT_EQ(car().handBrake, 30000);
    // Every input read keeps it while HAND is held.
    stepFrames(3);
    EXPECT_FLOAT_EQ(car().handBrake, 30000);
    EXPECT_TRUE(car().Handbraking);
    EXPECT_TRUE(car().RealHandbrake);
    touch().Handbrake(false);
    // The flag drops at once, but the brake torque clears only when the next frame reads input.
    EXPECT_FALSE(car().RealHandbrake);
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().handBrake, 0);
    // The "Handbrake" button works beside it.
    script().buttonDown("Handbrake");
    stepFrames(1);
    EXPECT_FLOAT_EQ(car().handBrake, 30000);
}

TEST_F(TouchInputTest, GearToggleShowsDriveOrReverse) {
    loadTouch(3);
    auto* label = find("Gear")->getComponent<eng::Text>();
    touch().ChangeGear();
    // No frame is stepped here: the toggle updates label and direction within the call.
    EXPECT_EQ(label->text, "R");
    EXPECT_FALSE(car().Forward);
    touch().ChangeGear();
    EXPECT_EQ(label->text, "D");
    EXPECT_TRUE(car().Forward);
}

TEST_F(TouchInputTest, PedalsSetTheCarFlags) {
    loadTouch(3);
    touch().Gas(true);
    touch().Brake(true);
    EXPECT_TRUE(car().Accelerate);
    EXPECT_TRUE(car().Brake);
    touch().Gas(false);
    touch().Brake(false);
    EXPECT_FALSE(car().Accelerate);
    EXPECT_FALSE(car().Brake);
}

TEST_F(TouchInputTest, KeyboardPlatformIgnoresTheTouchLayouts) {
    game::SaveFiles::saveInt("TouchLayout", 0);
    loadCar();
    engine().setTimeScale(0);
    script().setAxisRaw("Horizontal", 0.5f).tilt({0.9f, 0, -0.4f});
    stepFrames(2);
    // The raw axis arrives unscaled; layout 0 would have steered by the 0.9 tilt instead.
    EXPECT_FLOAT_EQ(car().Horizontal, 0.5f);
}

}  // namespace
