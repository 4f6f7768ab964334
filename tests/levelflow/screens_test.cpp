// The in-level screens as a player meets them: pausing with the keys and its fades, the
// keys of the pause menu, the screen switch of the host scenes with its two final states,
// and the mode scene's canvas.
#include <gtest/gtest.h>

#include "dashboard/time_controller.h"
#include "levelflow/finish_line.h"
#include "levelflow/main_canvas_manager.h"
#include "levelflow/pause_and_resume.h"
#include "levelflow/screens_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/cursor.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "vehicle/health.h"

namespace {

namespace keys = game::keys;
using eng::log::Level;

// Tests load one of the registered scenes with start(), drive it with scripted keys or direct
// calls on the canvas's components, and step frames by hand so that a fade can be checked frame by
// frame. The curtain test at the end of the file loads a scene of its own and uses no input.
class ScreensTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        addScenes();
    }
    // Kept apart from SetUp() because a test that calls restart() has to register the scenes again
    // before start() can load one.
    void addScenes() {
        scenes().addScene("MainMenu", test::json(R"({"objects": [{"name": "Menu"}]})"));
        scenes().addScene("Host", test::json(scene(true)));
        scenes().addScene("Bare", test::json(scene(false)));
        scenes().setBuildList({"MainMenu", "Host", "Bare"});
    }
    // A host scene's canvas; with a time controller, as the host scenes have one.
    static std::string scene(bool timeController) {
        // The flag adds both the time components on Managers and the ScreensManager's reference to
        // them. Keep the two in step: "Bare" has neither, so its time is driven by PauseAndResume
        // alone, while "Host" has both.
        return std::string(R"({"objects": [
            {"name": "Managers", "components": [{"type": "LevelLoader", "LevelName": "1-24"})") +
               (timeController ? R"(, {"type": "TimeController", "timeManager": "#Managers"}, {"type": "TimeManager"})" : "") +
               R"(]},
            {"name": "Car", "components": [{"type": "Health"}]},
            {"name": "Finish", "components": [{"type": "FinishLine"}]},
            {"name": "LoadingScreenStatic", "active": false},
            {"name": "Canvas", "components": [
              {"type": "ScreensManager", "PauseMenu": "#Canvas/PauseMenu", "FinishedScreen": "#Canvas/FinishedScreen",
               "FailedScreen": "#Canvas/FailedScreen", "HeadUpDisplay": "#Canvas/HUD", "TouchControls": "#Canvas/Touch",
               "PlayerHealth": "#Car", "LevelText": "#Canvas/LevelText", "levelLoader": "#Managers")" +
               (timeController ? R"(, "timeController": "#Managers")" : "") + R"(},
              {"type": "PauseAndResume"}],
             "children": [{"name": "HUD"}, {"name": "Touch"}, {"name": "PauseMenu", "active": false},
               {"name": "FinishedScreen", "active": false}, {"name": "FailedScreen", "active": false},
               {"name": "LevelText", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]}]}]})";
    }
    // One frame runs before the input is created, so the scene has had its first frame when a test
    // presses a key. A test may call this more than once; the scripted input is then replaced as
    // well.
    void start(const std::string& name) {
        scenes().loadScene(name);
        stepFrames(1);
        in_ = std::make_unique<eng::ScriptedInput>(engine());
    }
    eng::GameObject* child(const std::string& name) { return findChild("Canvas", name); }
    // False for a missing child as well as for a hidden one. Tests that mean "destroyed" compare
    // child() with nullptr instead.
    bool shown(const std::string& name) {
        eng::GameObject* o = child(name);
        return o && o->activeSelf();
    }
    // Looked up by name on every call, so after a reload it gives the new scene's component. The
    // result is dereferenced unchecked: a canvas named "Canvas" must exist at that moment.
    game::PauseAndResume& pause() { return *find("Canvas")->getComponent<game::PauseAndResume>(); }
    game::ScreensManager& screens() { return *find("Canvas")->getComponent<game::ScreensManager>(); }
    game::TimeController* timeController() {
        return find("Managers")->getComponent<game::TimeController>();
    }
    float scale() { return engine().time().timeScale; }
    // The button is down for exactly one stepped frame. The release is set after that frame, so
    // the game can notice it only in the frames the test steps next.
    void press(const char* button) {
        in_->buttonDown(button);
        stepFrames(1);
        in_->buttonUp(button);
    }
    // Null until start() has run, so press() must not be called before it.
    std::unique_ptr<eng::ScriptedInput> in_;
};

TEST_F(ScreensTest, EscapeShowsThePauseMenuAndFadesTimeToZero) {
    start("Bare");
    // Hidden first, so that a visible cursor below can only come from the pause.
    eng::Cursor::setVisible(false);
    press("Escape");
    EXPECT_TRUE(shown("PauseMenu"));
    EXPECT_TRUE(eng::Cursor::visible());
    EXPECT_EQ(logs().count(Level::Info, "Pause!"), 1);
    EXPECT_FALSE(shown("LevelText"));
    // The fade starts on the next frame: 0.87, 0.74, 0.61, 0.48, 0.35, 0.22, then 0.
    const float expected[] = {0.87f, 0.74f, 0.61f, 0.48f, 0.35f, 0.22f, 0};
    // Each frame takes 0.13 off the scale. After six frames 1 − 0.78 leaves 0.22; a seventh plain
    // step would leave 0.09, but 0 is expected, so the fade ends by snapping to zero.
    for (float e : expected) {
        stepFrames(1);
        EXPECT_NEAR(scale(), e, 1e-5);
    }
    // One frame beyond the end of the fade, after which the stop must be over and the pause
    // settled.
    stepFrames(1);
    EXPECT_FALSE(pause().StopTime);
    EXPECT_TRUE(pause().isPaused);
}

TEST_F(ScreensTest, ASecondEscapeBeforeThePauseSettlesRepeatsItALaterOneResumes) {
    start("Bare");
    in_->buttonDown("Escape");
    stepFrames(1, 0.005);  // shorter than the 0.01 s before isPaused is set
    in_->buttonUp("Escape");
    // Lets the release be seen, so the next press counts as a new one. Only 0.005 + 0.001 = 0.006
    // s have passed by then, which is still short of the 0.01 s, so isPaused is false when Escape
    // arrives again.
    stepFrames(1, 0.001);
    press("Escape");
    EXPECT_EQ(logs().count(Level::Info, "Pause!"), 2) << "the pause steps again, no resume";
    EXPECT_TRUE(shown("PauseMenu"));
    // Ten frames cover the delay and the seven-frame fade, so the next Escape meets a settled
    // pause and resumes.
    stepFrames(10);
    ASSERT_TRUE(pause().isPaused);
    press("Escape");
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_FALSE(pause().isPaused);
    EXPECT_TRUE(shown("LevelText"));
    EXPECT_FALSE(eng::Cursor::visible());
    EXPECT_TRUE(pause().ResumeTime);
}

TEST_F(ScreensTest, AResumeFromHalfSpeedTakesFourFrames) {
    start("Bare");
    // Starting at 0.5 shows that the resume climbs from the current scale and does not restart at
    // 0: 0.5 + 0.13 = 0.63, then 0.76 and 0.89. The fourth step would give 1.02 and is held at 1,
    // and ResumeTime is cleared by the end of that same frame.
    engine().setTimeScale(0.5f);
    pause().ResumeButton();
    const float expected[] = {0.63f, 0.76f, 0.89f, 1};
    for (float e : expected) {
        stepFrames(1);
        EXPECT_NEAR(scale(), e, 1e-5);
    }
    EXPECT_FALSE(pause().ResumeTime);
}

TEST_F(ScreensTest, ThePauseHoldsWhileTheLevelsTimeControllerRuns) {
    start("Host");
    press("Escape");
    // Far longer than any fade here, so a controller that slowly restored normal speed would show
    // up in the scale.
    stepSeconds(30);
    EXPECT_EQ(scale(), 0) << "normal time must not creep back behind the menu";
    EXPECT_EQ(timeController()->TimeState, 0);
    press("Escape");
    // At 0.13 a frame, seven frames from 0 reach only 0.91; the eighth passes 1 and is capped.
    stepFrames(8);
    EXPECT_EQ(timeController()->TimeState, 2);
    EXPECT_FLOAT_EQ(scale(), 1);
}

TEST_F(ScreensTest, WhilePausedUpResumesDownReloadsAndTheHandbrakeGoesToTheMenu) {
    start("Bare");
    press("Escape");
    // The menu keys are tried only once isPaused has had time to be set; the same wait follows the
    // later pauses in this test.
    stepFrames(10);
    in_->setAxisRaw("Vertical", 1);
    stepFrames(1);
    in_->setAxisRaw("Vertical", 0);
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_FALSE(pause().isPaused);

    press("Escape");
    stepFrames(10);
    in_->setAxisRaw("Vertical", -1);
    stepFrames(1);
    // Held down, a reload is asked for on every frame until the scene is replaced.
    EXPECT_NE(find("LoadingScreenStatic"), nullptr);
    // The active scene is called "Bare" before and after the reload, so its name proves nothing.
    // The renamed canvas marks the old copy: once "Old" is gone, the scene really was replaced.
    find("Canvas")->setName("Old");
    stepFrames(2);
    // Back to neutral before the next pause, or the held axis would ask for another reload there.
    in_->setAxisRaw("Vertical", 0);
    EXPECT_EQ(scenes().activeSceneName(), "Bare");
    EXPECT_EQ(find("Old"), nullptr) << "the scene was loaded again";

    stepFrames(1);
    in_ = std::make_unique<eng::ScriptedInput>(engine());
    press("Escape");
    stepFrames(10);
    press("Handbrake");
    stepFrames(2);
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
}

TEST_F(ScreensTest, EscapeDoesNothingWhileAnEndScreenIsShown) {
    // Every turn loads the scene afresh, so each end screen is tested with the other one still
    // hidden.
    for (const char* screen : {"FailedScreen", "FinishedScreen"}) {
        start("Bare");
        child(screen)->setActive(true);
        press("Escape");
        stepFrames(2);
        EXPECT_FALSE(shown("PauseMenu")) << screen;
        EXPECT_FLOAT_EQ(scale(), 1);
        EXPECT_FALSE(pause().PauseAllowed);
    }
}

TEST_F(ScreensTest, PauseAndResumeSwitchTheScreensAndTheTimeState) {
    start("Host");
    // The loader made level index 0: the label names it as its level button does.
    EXPECT_EQ(child("LevelText")->getComponent<eng::Text>()->text, "Level 1");
    EXPECT_FALSE(shown("Touch")) << "touch controls only on touch platforms";
    // Called directly, not through the key. The scale is expected at 0 after a single frame, where
    // Escape in "Bare" fades over seven.
    screens().Pause();
    EXPECT_EQ(timeController()->TimeState, 0);
    EXPECT_TRUE(shown("PauseMenu"));
    EXPECT_FALSE(shown("HUD"));
    stepFrames(1);
    EXPECT_EQ(scale(), 0);
    screens().Resume();
    EXPECT_EQ(timeController()->TimeState, 2);
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_TRUE(shown("HUD"));
    // The way back does use the fade of PauseAndResume, hence the eight frames below before the
    // scale is 1.
    EXPECT_TRUE(pause().ResumeTime);
    stepFrames(8);
    EXPECT_FLOAT_EQ(scale(), 1);
}

TEST_F(ScreensTest, OnTouchPlatformsTheTouchControlsFollowTheScreens) {
    restart({"--touch"});
    // The restart with the touch switch comes after SetUp(), so the scenes are registered a second
    // time.
    addScenes();
    start("Host");
    EXPECT_TRUE(shown("Touch"));
    screens().Pause();
    EXPECT_FALSE(shown("Touch"));
    screens().Resume();
    EXPECT_TRUE(shown("Touch"));
    screens().GameOver();
    EXPECT_FALSE(shown("Touch"));
}

TEST_F(ScreensTest, GameOverIsFinalTheFinishCannotFollow) {
    start("Host");
    screens().GameOver();
    EXPECT_TRUE(shown("FailedScreen"));
    EXPECT_FALSE(shown("HUD"));
    // Destruction shows only after a frame. The losing screens are then gone, not merely hidden,
    // and the Finish object has lost its FinishLine component while the object itself stays.
    stepFrames(1);
    EXPECT_EQ(child("FinishedScreen"), nullptr);
    EXPECT_EQ(child("PauseMenu"), nullptr);
    EXPECT_EQ(find("Finish")->getComponent<game::FinishLine>(), nullptr);
    // Both calls must be ignored: the first outcome stands and no later call may replace it.
    screens().Finished();
    screens().Resume();
    EXPECT_TRUE(shown("FailedScreen"));
    EXPECT_EQ(screens().outcome(), game::ScreensManager::Outcome::Failed);
}

TEST_F(ScreensTest, FinishedIsFinalTheHealthIsOffAndNoGameOverFollows) {
    start("Host");
    screens().Finished();
    EXPECT_TRUE(shown("FinishedScreen"));
    // The Health component is switched off within the call itself, before any frame, so the car
    // cannot fail once it has finished.
    EXPECT_FALSE(find("Car")->getComponent<game::Health>()->enabled());
    stepFrames(1);
    EXPECT_EQ(child("FailedScreen"), nullptr);
    EXPECT_EQ(child("PauseMenu"), nullptr);
    screens().GameOver();
    screens().Pause();
    EXPECT_TRUE(shown("FinishedScreen"));
    EXPECT_EQ(screens().outcome(), game::ScreensManager::Outcome::Finished);
}

// ---- the mode scene's canvas --------------------------------------------------------------------

class MainCanvasTest : public test::EngineFixture {
  protected:
    // The scene starts with its end and pause screens active and the HUD inactive, the reverse of
    // what the canvas must show. The first test can therefore tell that starting the canvas really
    // switches them.
    void SetUp() override {
        EngineFixture::SetUp();
        scenes().addScene("Mode", test::json(R"({"objects": [
            {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["Mode"]}]},
            {"name": "UI", "components": [{"type": "MainCanvasManager", "FinishScreen": "#UI/Finish",
              "PauseScreen": "#UI/Pause", "GameOverScreen": "#UI/GameOver", "hud": "#UI/Hud", "LevelNumber": 1}],
             "children": [{"name": "Finish"}, {"name": "Pause"}, {"name": "GameOver"}, {"name": "Hud", "active": false}]}]})"));
        scenes().setBuildList({"Mode"});
        scenes().loadScene("Mode");
        stepFrames(1);
    }
    game::MainCanvasManager& canvas() { return *find("UI")->getComponent<game::MainCanvasManager>(); }
    // Objects marked for destruction stay in the child list until the frame is over, so they are
    // skipped. Hidden, doomed and missing children all give false.
    bool shown(const char* name) {
        for (auto* c : find("UI")->transform().children())
            if (c->gameObject().name() == name && !c->gameObject().isBeingDestroyed()) return c->gameObject().activeSelf();
        return false;
    }
    // True for a hidden child too. This separates a screen that was switched off from one that was
    // destroyed, without needing a frame in between.
    bool exists(const char* name) {
        for (auto* c : find("UI")->transform().children())
            if (c->gameObject().name() == name && !c->gameObject().isBeingDestroyed()) return true;
        return false;
    }
};

TEST_F(MainCanvasTest, StartHidesTheEndScreensAndResumes) {
    EXPECT_FALSE(shown("Finish"));
    EXPECT_FALSE(shown("GameOver"));
    EXPECT_FALSE(shown("Pause"));
    EXPECT_TRUE(shown("Hud"));
    canvas().Pause();
    EXPECT_TRUE(shown("Pause"));
    EXPECT_FALSE(shown("Hud"));
    // Pause() is given a frame before the scale is read, while Resume() below and Finish() in the
    // next test are checked at once.
    stepFrames(1);
    EXPECT_EQ(engine().time().timeScale, 0);
    canvas().Resume();
    EXPECT_FLOAT_EQ(engine().time().timeScale, 1);
}

TEST_F(MainCanvasTest, FinishStopsTimeGameOverClearsTheOtherScreens) {
    canvas().Finish();
    EXPECT_TRUE(shown("Finish"));
    EXPECT_EQ(engine().time().timeScale, 0);
    EXPECT_FALSE(exists("GameOver"));

    // Finish() has destroyed the GameOver screen, so the second half needs a freshly loaded
    // canvas.
    scenes().loadScene("Mode");
    stepFrames(1);
    canvas().GameOver();
    EXPECT_TRUE(shown("GameOver"));
    EXPECT_FALSE(exists("Pause"));
    EXPECT_FALSE(exists("Hud"));
    EXPECT_FALSE(exists("Finish"));
}

TEST_F(MainCanvasTest, LoadNextLevelStoresTheNextNumberAndReloadsTheScene) {
    // The scene itself says LevelNumber 1. Reading 4 after the load proves that the stored number
    // wins over the scene's value.
    game::Preferences::set(keys::pref::LevelNumber, 4);
    scenes().loadScene("Mode");
    stepFrames(1);
    EXPECT_EQ(canvas().LevelNumber, 4);
    // Renamed so that a later find("UI") can only return the canvas of the newly loaded scene,
    // which must have read the stored 5.
    find("UI")->setName("Old");
    find("Old")->getComponent<game::MainCanvasManager>()->LoadNextLevel();
    EXPECT_EQ(game::Preferences::get(keys::pref::LevelNumber), 5);
    stepFrames(3);
    EXPECT_EQ(scenes().activeSceneName(), "Mode");
    ASSERT_NE(find("UI"), nullptr);
    EXPECT_EQ(canvas().LevelNumber, 5);
}

}  // namespace

namespace {

TEST_F(ScreensTest, TheFadeCurtainLiftsOnRealTimeAtTheLevelsStartThenGoesAway) {
    scenes().addScene("Faded", test::json(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas"}, {"type": "PauseAndResume", "FadeScreen": "UI/FadeScreen"}]}]})"));
    scenes().loadScene("Faded");
    // Looked up before any frame is stepped, so the curtain has to be created during the load. The
    // pointer may be used only until the fade ends, because the object is then destroyed.
    eng::GameObject* curtain = find("Canvas/FadeScreen");
    ASSERT_NE(curtain, nullptr) << "created once, under the canvas";
    engine().setTimeScale(0);  // a paused game does not hold the curtain
    stepSeconds(0.3);
    // After 0.3 s the alpha must be somewhere in the middle of the fade; by 0.7 s in total the
    // curtain must be gone.
    const float a = curtain->getComponent<eng::Graphic>()->color.a;
    EXPECT_GT(a, 0.3f);
    EXPECT_LT(a, 0.7f);
    stepSeconds(0.4);
    EXPECT_EQ(find("Canvas/FadeScreen"), nullptr);
}

}  // namespace
