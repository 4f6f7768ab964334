// The dashboard controls and the speedometer on the test car, with the shipped sound
// registry and driving screen.
#include <gtest/gtest.h>

#include "audiofx/audio_manager.h"
#include "dashboard/dashboard_input.h"
#include "dashboard/speedometer.h"
#include "dashboard/virtual_button.h"
#include "platform/audio/audio_source.h"
#include "platform/render/light.h"
#include "platform/ui/text.h"
#include "vehicle/car_fixture.h"

namespace {

// Drives the dashboard controls by scripted buttons, direct calls and on-screen buttons, and
// checks what follows in lamp intensities, playing sounds and speedometer labels. SetUp builds the
// fixture and then loads a car with two lamps, a looping engine tone and the dashboard component;
// the touch test restarts and loads once more. Input takes effect as frames are stepped, so the
// tests change a button or a car field, step, and then look at the result.
class DashboardTest : public test::CarFixture {
  protected:
    void SetUp() override {
        CarFixture::SetUp();
        load();
    }
    void load() {
        test::CarSpec spec;
        // Both lamps start at 0.5, a value the button cycle (2, 0, 1) never gives, so an untouched
        // lamp can be told from a switched one. The JSON fragments begin with a comma because they
        // continue lists that already have an entry.
        spec.carChildren = R"(,{"name": "Lamp L", "components": [{"type": "Light", "intensity": 0.5}]},
                              {"name": "Lamp R", "components": [{"type": "Light", "intensity": 0.5}]})";
        spec.carComponents = R"(,{"type": "AudioSource", "clip": "tone:80:1", "loop": true},
            {"type": "DashboardInput", "Lights": ["#Player/Lamp L", "#Player/Lamp R"],
             "EngineSound": "#Player", "carSystem": "#Player"})";
        spec.extraObjects = R"(,{"template": "Audio/AudioManager"}, {"template": "UI/DrivingHud"})";
        loadCar(spec);
        // Fetched on each load, since a restart leaves the pointer from the earlier scene stale.
        dash = car().gameObject().getComponent<game::DashboardInput>();
        stepFrames(1);
    }
    // Returns the left lamp's value and also expects the right one to match, so each reading
    // checks that the pair switches together.
    float intensity() {
        auto* l = find("Player/Lamp L")->getComponent<eng::Light>();
        EXPECT_EQ(l->intensity, find("Player/Lamp R")->getComponent<eng::Light>()->intensity);
        return l->intensity;
    }
    // Holds the button for one frame and leaves it up for another, so a following call counts as a
    // new press. Two frames of time pass, which the timed engine tests must allow for.
    void press(const char* button) {
        script().buttonDown(button);
        stepFrames(1);
        script().buttonUp(button);
        stepFrames(1);
    }
    // An unknown name also gives false, so a check for silence means something only once the same
    // name has been seen playing.
    bool playing(const std::string& sound) {
        for (auto& a : game::AudioManager::audioManager->Audios)
            if (a.Name == sound) return a.audioSource->isPlaying();
        return false;
    }
    game::DashboardInput* dash = nullptr;
};

TEST_F(DashboardTest, TheLightButtonCyclesFullOffDipped) {
    EXPECT_EQ(intensity(), 0.5f);  // the scene's value until the first press
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        press("Light");
        seen.push_back(intensity());
    }
    EXPECT_EQ(seen, (std::vector<float>{2, 0, 1, 2, 0, 1}));
}

TEST_F(DashboardTest, AHighBeamFlashEndsDarkAndTheCycleGoesOn) {
    press("Light");
    press("Light");
    press("Light");  // dipped: 1
    ASSERT_EQ(intensity(), 1);
    script().buttonDown("HighBeemFlash");
    stepFrames(1);
    EXPECT_EQ(intensity(), 2);
    script().buttonUp("HighBeemFlash");
    stepFrames(1);
    EXPECT_EQ(intensity(), 0);  // not back to dipped
    press("Light");
    // The last press before the flash gave dipped (1), and full (2) follows it. Had the cycle
    // resumed from the dark lamps the flash left, this press would give 1.
    EXPECT_EQ(intensity(), 2);  // the cycle carries on from where it was
}

TEST_F(DashboardTest, TheHighBeamSwitchTurnsTheBeamOnAndOff) {
    dash->HighBeemSwitch();
    EXPECT_EQ(intensity(), 0);
    dash->HighBeemSwitch();
    EXPECT_EQ(intensity(), 2);
    dash->HighBeemSwitch();
    EXPECT_EQ(intensity(), 0);
}

TEST_F(DashboardTest, TheHornSoundsWhileHeld) {
    script().buttonDown("Horn");
    stepFrames(5);
    EXPECT_TRUE(playing("Horn"));
    script().buttonUp("Horn");
    stepFrames(1);
    EXPECT_FALSE(playing("Horn"));
}

TEST_F(DashboardTest, TheEngineSwitchStopsAndStartsTheRunningSoundInRealTime) {
    auto* engineSound = car().gameObject().getComponent<eng::AudioSource>();
    ASSERT_TRUE(engineSound->isPlaying());
    press("Engine");
    EXPECT_TRUE(playing("EngineStop"));
    EXPECT_EQ(logs().count(eng::log::Level::Info, "EngineSwitched"), 1);
    EXPECT_TRUE(engineSound->isPlaying());
    // The scale stays at 0 for the rest of the test, so the start sequence is also timed while
    // paused.
    engine().setTimeScale(0);  // paused: the switch still finishes
    stepSeconds(0.25);
    EXPECT_FALSE(engineSound->isPlaying());
    EXPECT_FALSE(dash->EngineOnOff);
    press("Engine");
    EXPECT_TRUE(playing("EngineStartUp"));
    // The start takes 0.45 s: 0.4 s plus the two frames of the press still falls short, and the
    // next 0.1 s passes it.
    stepSeconds(0.4);
    EXPECT_FALSE(engineSound->isPlaying());
    stepSeconds(0.1);
    EXPECT_TRUE(engineSound->isPlaying());
    EXPECT_TRUE(dash->EngineOnOff);
    // The car keeps its drive whatever the switch shows.
    EXPECT_TRUE(car().EngineState);
}

TEST_F(DashboardTest, TwoQuickSwitchesRunBothSequencesAndTheLaterOneDecides) {
    auto* engineSound = car().gameObject().getComponent<eng::AudioSource>();
    press("Engine");  // off in 0.25 s
    press("Engine");  // on in 0.45 s
    stepSeconds(0.3);
    EXPECT_FALSE(engineSound->isPlaying());
    stepSeconds(0.2);
    EXPECT_TRUE(engineSound->isPlaying());
}

struct SpeedCase {
    float kph;
    int gear;
    bool gameOver;
    const char* speed;
    const char* gearText;
};

TEST_F(DashboardTest, TheSpeedometerRoundsTheSpeedAndNamesTheGear) {
    // Halves round away from zero: 12.5 gives 13 and -0.5 gives -1. Any negative gear reads R, and
    // game over shows P even with gear 2 engaged.
    for (const SpeedCase& c : {SpeedCase{0, 0, false, "0", "N"}, SpeedCase{12.5f, 1, false, "13", "1"},
                               SpeedCase{12.49f, 1, false, "12", "1"}, SpeedCase{104, 3, false, "104", "3"},
                               SpeedCase{7, -1, false, "7", "R"}, SpeedCase{30, -2, false, "30", "R"},
                               SpeedCase{30, 2, true, "30", "P"}, SpeedCase{-0.5f, 0, false, "-1", "N"}}) {
        SCOPED_TRACE(c.kph);
        EXPECT_EQ(game::Speedometer::speedLabel(c.kph), c.speed);
        EXPECT_EQ(game::Speedometer::gearLabel(c.gear, c.gameOver), c.gearText);
    }
    EXPECT_EQ(game::Speedometer::speedLabel(std::nanf("")), "0");
}

TEST_F(DashboardTest, TheSpeedometerOnTheScreenFollowsTheCar) {
    script().setAxisRaw("Vertical", 1);
    stepSeconds(3);
    auto* meter = find("DrivingHud/Speedometer")->getComponent<game::Speedometer>();
    const float kph = car().kph;
    EXPECT_GT(kph, 10);
    EXPECT_EQ(meter->SpeedText->text, game::Speedometer::speedLabel(kph));
    // Holds for forward gears alone, as neutral and reverse show letters; three seconds of
    // throttle must have put the car in one.
    EXPECT_EQ(meter->GearText->text, std::to_string(car().CurrentGear));
    // The needle turns clockwise, one degree per 2.08 km/h.
    const float z = meter->SpeedArrow->transform().eulerAngles().z;
    // A clockwise turn is negative about z and reads back as 360 less the angle: 52 km/h is 25
    // degrees, so z is 335. At standstill z would be 0 and the subtraction would give 360, hence
    // the need for a moving car.
    EXPECT_NEAR(360 - z, kph / 2.08f, 0.01f);
    car().GameOver = true;
    stepFrames(1);
    EXPECT_EQ(meter->GearText->text, "P");
}

TEST_F(DashboardTest, OnATouchScreenTheDashboardButtonsWorkLikeKeys) {
    EXPECT_EQ(find("DrivingHud/Dashboard"), nullptr);  // no on-screen buttons on a desktop
    restart({"--touch"});
    load();
    ASSERT_NE(find("DrivingHud/Dashboard/Light"), nullptr);
    auto* light = find("DrivingHud/Dashboard/Light")->getComponent<game::VirtualButton>();
    light->Press();
    stepFrames(1);
    EXPECT_EQ(intensity(), 2);
    light->Release();
    // The frame between Release and the next Press keeps the two presses apart, as in press().
    stepFrames(1);
    light->Press();
    stepFrames(1);
    EXPECT_EQ(intensity(), 0);
    light->Release();
    auto* horn = find("DrivingHud/Dashboard/Horn")->getComponent<game::VirtualButton>();
    horn->Press();
    stepFrames(3);
    EXPECT_TRUE(playing("Horn"));
    // Hiding a held control lets its button go.
    find("DrivingHud/Dashboard")->setActive(false);
    // Release is never called on the horn, so the silence comes from hiding its parent.
    stepFrames(2);
    EXPECT_FALSE(playing("Horn"));
}

}  // namespace
