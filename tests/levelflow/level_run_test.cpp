// Winning and losing a level as the car plays it: the finish volume, the goal and the fall
// heights of the car, the finish reward and the failed screen's hand-off.
#include <gtest/gtest.h>

#include "dashboard/time_controller.h"
#include "levelflow/car_interactions.h"
#include "levelflow/finish_line.h"
#include "levelflow/finish_time.h"
#include "levelflow/pause_and_resume.h"
#include "levelflow/screens_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "persistence/save_files.h"
#include "platform/ui/cursor.h"
#include "platform/ui/text.h"
#include "progression/currency_manager.h"
#include "progression/levelling_system.h"
#include "support/engine_fixture.h"
#include "vehicle/car_system.h"
#include "vehicle/health.h"

namespace {

using game::Preferences;
using game::SaveFiles;
namespace keys = game::keys;

// The in-level canvas of the host scenes, reduced to its switches.
const char* kCanvas = R"({"name": "Canvas", "components": [
    {"type": "ScreensManager", "PauseMenu": "#Canvas/PauseMenu", "FinishedScreen": "#Canvas/FinishedScreen",
     "FailedScreen": "#Canvas/FailedScreen", "HeadUpDisplay": "#Canvas/HUD"},
    {"type": "PauseAndResume"}],
  "children": [{"name": "HUD"}, {"name": "PauseMenu", "active": false},
    {"name": "FinishedScreen", "active": false}, {"name": "FailedScreen", "active": false},
    {"name": "LevelText"}]})";

// Two kinds of "not shown" matter in these tests. shown() is false for a hidden screen as well as
// for a removed one, while anyState() returning null means that the object is no longer under the
// canvas at all.
class LevelRunTest : public test::EngineFixture {
  protected:
    // End screens start inactive, and Engine::find sees active objects only.
    eng::GameObject* anyState(const std::string& name) { return findChild("Canvas", name); }
    // The whole parent chain counts, so a screen that is active itself but lies under an inactive
    // parent is not shown.
    bool shown(const std::string& name) {
        eng::GameObject* o = anyState(name);
        return o && o->activeInHierarchy();
    }
    // The canvas must be active and loaded, since the result of find() is dereferenced unchecked.
    game::ScreensManager& screens() { return *find("Canvas")->getComponent<game::ScreensManager>(); }
    game::PauseAndResume& pause() { return *find("Canvas")->getComponent<game::PauseAndResume>(); }
    int finishedCount() { return SaveFiles::load(keys::save::StatsLevelsFinished, 0); }
};

// ---- the finish volume ----------------------------------------------------------------------

class FinishLineTest : public LevelRunTest {
  protected:
    // A body of `colliders` boxes above a finish volume; it falls through the volume.
    void load(int colliders, int releasedLevel) {
        // The boxes are 0.5 high with centres one unit apart, so two of them leave a gap of 0.5
        // and enter the volume one after the other.
        std::string boxes;
        for (int i = 0; i < colliders; ++i)
            boxes += std::string(i ? ", " : "") + R"({"type": "BoxCollider", "size": [1, 0.5, 1], "center": [0, )" +
                     std::to_string(i) + "]}";
        // The lowest box starts with its underside at 3.75 and the volume reaches up to 0.5. The
        // fall of 3.25 units leaves time for a test to act before the first contact. There is no
        // floor, so the body passes right through.
        loadSceneText(std::string(R"({"objects": [)") + kCanvas + R"(,
            {"name": "Finish", "position": [0, 0, 0], "components": [
              {"type": "BoxCollider", "isTrigger": true, "size": [10, 1, 10]},
              {"type": "FinishLine", "releasedLevel": )" + std::to_string(releasedLevel) + R"(}]},
            {"name": "Car", "position": [0, 4, 0], "components": [{"type": "Rigidbody", "mass": 100}, )" +
                      boxes + "]}]}");
    }
};

// The first contact settles the outcome as Finished, and the second one still adds to the count,
// so a car with two colliders records 2 finishes. The other end screens are removed, not just
// hidden, hence the checks for null.
TEST_F(FinishLineTest, EveryEnteringColliderCountsAFinishAndTheNextLevelIsReleased) {
    load(2, 6);
    stepSeconds(1.5);
    EXPECT_EQ(finishedCount(), 2) << "the other collider is not examined";
    EXPECT_EQ(SaveFiles::load(keys::save::Level, 0), 6);
    EXPECT_TRUE(shown("FinishedScreen"));
    EXPECT_EQ(anyState("FailedScreen"), nullptr);
    EXPECT_EQ(anyState("PauseMenu"), nullptr);
    EXPECT_EQ(screens().outcome(), game::ScreensManager::Outcome::Finished);
}

// The release moves upward only: with 9 stored, a volume that releases 4 leaves the 9 alone. The
// count and the screen do not depend on that comparison.
TEST_F(FinishLineTest, AFinishBelowTheStoredReleaseStillCountsAndShowsTheScreen) {
    SaveFiles::save(keys::save::Level, 9);
    load(1, 4);
    stepSeconds(1.5);
    EXPECT_EQ(finishedCount(), 1);
    EXPECT_EQ(SaveFiles::load(keys::save::Level, 0), 9);
    EXPECT_TRUE(shown("FinishedScreen"));
}

TEST_F(FinishLineTest, AfterAGameOverTheFinishCountsNothing) {
    load(1, 4);
    // One frame lets the scene start before GameOver() is called, well ahead of the body reaching
    // the volume.
    stepFrames(1);
    screens().GameOver();
    stepSeconds(1.5);
    EXPECT_EQ(finishedCount(), 0);
    // The file must not exist at all: the volume would have released level 4, and nothing was
    // stored beforehand.
    EXPECT_FALSE(SaveFiles::exists(keys::save::Level));
    EXPECT_TRUE(shown("FailedScreen"));
    EXPECT_EQ(anyState("FinishedScreen"), nullptr);
}

// ---- the car's goal and falls -----------------------------------------------------------------

class CarInteractionsTest : public LevelRunTest {
  protected:
    // "Stage" is fourth in the build list and so has index 3, the number the car is expected to
    // release. Gravity is off, so the height changes only through moveTo(). The root object
    // "Failed" is separate from the canvas's "FailedScreen".
    void SetUp() override {
        LevelRunTest::SetUp();
        scenes().addScene("Stage", test::json(std::string(R"({"objects": [)") + kCanvas + R"(,
            {"name": "Failed"},
            {"name": "Goal", "position": [0, 0, 30], "components": [{"type": "BoxCollider", "size": [6, 6, 2]}]},
            {"name": "Player", "components": [{"type": "Rigidbody", "useGravity": false},
              {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 2]}, {"type": "CarInteractions"}]}]})"));
        scenes().setBuildList({"MainMenu", "A", "B", "Stage"});
        scenes().loadScene("Stage");
        stepSeconds(0.3);  // past the 0.25 s that hides the end screens
    }
    game::CarInteractions& car() { return *find("Player")->getComponent<game::CarInteractions>(); }
    // The car is placed directly instead of driven, and three frames give the contact with the
    // goal and the height check time to happen. The default z of 0 lies well clear of the goal,
    // which spans 29 to 31.
    void moveTo(float y, float z = 0) {
        find("Player")->transform().setPosition({0, y, z});
        stepFrames(3);
    }
};

// The goal must do several things at once: show the finished screen, stop pausing, bring the
// pointer back, take away "Failed" and the level text, and store the release.
TEST_F(CarInteractionsTest, TheGoalFinishesTheLevelAndReleasesThisScene) {
    EXPECT_EQ(car().releasedLevel, 3);
    EXPECT_EQ(car().Test, "3");
    // The cursor state is static and not part of the scene, so it is hidden first; otherwise a
    // pointer that was visible anyway would pass the check.
    eng::Cursor::setVisible(false);
    moveTo(0, 30);
    EXPECT_TRUE(car().Finished);
    EXPECT_TRUE(shown("FinishedScreen"));
    EXPECT_EQ(find("Failed"), nullptr);
    EXPECT_FALSE(pause().enabled());
    EXPECT_TRUE(eng::Cursor::visible());
    EXPECT_EQ(find("Canvas/LevelText"), nullptr);
    EXPECT_EQ(Preferences::get(keys::pref::Level, 0), 3);
}

// SetUp has already started the scene without a stored level, so it is loaded again after the
// preference is set, and the wait for the end screens is repeated. The stored 5 is above index 3
// and must stay.
TEST_F(CarInteractionsTest, AGoalBelowTheStoredReleaseLeavesIt) {
    Preferences::set(keys::pref::Level, 5);
    scenes().loadScene("Stage");
    stepSeconds(0.3);
    moveTo(0, 30);
    EXPECT_TRUE(car().Finished);
    EXPECT_EQ(Preferences::get(keys::pref::Level, 0), 5);
}

// The limit includes -9 itself: at -8.9 the car is still in play, at -9 it has failed. From then
// on touching the goal neither finishes the level nor stores a release.
TEST_F(CarInteractionsTest, AFallBelowNineFailsAndAGoalAfterwardsDoesNothing) {
    moveTo(-8.9f);
    EXPECT_FALSE(car().Failed);
    EXPECT_FALSE(shown("FailedScreen"));
    moveTo(-9);
    EXPECT_TRUE(car().Failed);
    EXPECT_TRUE(shown("FailedScreen"));
    EXPECT_FALSE(pause().enabled()) << "no pausing any more";
    EXPECT_EQ(find("Canvas/LevelText"), nullptr);

    moveTo(0, 30);
    EXPECT_FALSE(car().Finished);
    EXPECT_FALSE(shown("FinishedScreen"));
    EXPECT_NE(find("Failed"), nullptr);
    // has() is used because no value was stored before the test, so even a written default would
    // be a fault in the order of failing and finishing.
    EXPECT_FALSE(Preferences::has(keys::pref::Level));
}

// Reaching the goal moves the fall limit down: -20 would fail a car that has not finished but is
// accepted here, and -25 fails. The car is put at z 60 to keep it clear of the goal during the
// fall.
TEST_F(CarInteractionsTest, AfterTheGoalOnlyTheDeepFallShowsTheFailedScreenOnEveryFrame) {
    moveTo(0, 30);
    ASSERT_TRUE(car().Finished);
    moveTo(-20, 60);
    EXPECT_FALSE(car().Failed);
    EXPECT_FALSE(shown("FailedScreen"));
    moveTo(-25, 60);
    EXPECT_TRUE(car().Failed);
    EXPECT_TRUE(shown("FailedScreen"));
    // The screen is hidden by hand, so its return one frame later can come only from the repeated
    // showing.
    anyState("FailedScreen")->setActive(false);
    stepFrames(1);
    EXPECT_TRUE(shown("FailedScreen")) << "failed is final: shown again every frame";
    // Even back at a safe height.
    moveTo(0, 60);
    EXPECT_TRUE(shown("FailedScreen"));
}

// The end screens are switched on directly, not through an outcome. At a little over 0.2 s they
// are still up, and the further 0.1 s crosses the limit of 0.25 s at which they are hidden.
TEST_F(CarInteractionsTest, EndScreensShownInTheFirstQuarterSecondAreHiddenAgain) {
    scenes().loadScene("Stage");
    stepFrames(1);
    anyState("FailedScreen")->setActive(true);
    anyState("FinishedScreen")->setActive(true);
    stepSeconds(0.2);
    EXPECT_TRUE(shown("FailedScreen"));
    stepSeconds(0.1);
    EXPECT_FALSE(shown("FailedScreen"));
    EXPECT_FALSE(shown("FinishedScreen"));
}

// ---- the finish reward ------------------------------------------------------------------------

TEST(FinishReward, ExperienceAndCoinsFromHealthCrashesAndTheLastLevel) {
    struct Case {
        float health;
        int crashes, lastLevel;
        float xp, coins;
    };
    // The multiplier m depends on LastLevel: 1 at 18, 2 at 19 and 24, 3 at 38, and 4 at 39 and 47.
    // Neither result is clamped, so health above 100 or crashes without damage give negative
    // numbers.
    const Case cases[] = {
        {40, 2, 24, 120, 220},   // m = 2
        {100, 3, 47, 0, -30},    // full health: nothing to pay
        {70, 0, 8, 30, 60},      // m = 1 up to LastLevel 18
        {70, 0, 18, 30, 60},     {70, 0, 19, 60, 120},  {0, 1, 38, 300, 590},
        {0, 0, 39, 400, 800},    // m = 4
        {150, 0, 47, -200, -400},  // a car that started with 200 hit points
    };
    for (const Case& c : cases) {
        const game::FinishReward r = game::finishReward(c.health, c.crashes, c.lastLevel);
        EXPECT_FLOAT_EQ(r.experience, c.xp) << c.health << " / " << c.crashes << " / " << c.lastLevel;
        EXPECT_FLOAT_EQ(r.coins, c.coins) << c.health << " / " << c.crashes << " / " << c.lastLevel;
    }
}

class FinishTimeTest : public LevelRunTest {
  protected:
    // "Finished" is inactive in the scene, so its reward is not worked out during loading. That
    // leaves room to set health and crashes first.
    void load(float health, int crashes, int lastLevel) {
        loadSceneText(R"({"objects": [
            {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
            {"template": "Cars/Hatchback", "name": "Player", "position": [0, 0.15, 0]},
            {"name": "Managers", "components": [{"type": "GameManager", "LastLevel": )" +
                      std::to_string(lastLevel) + R"(},
              {"type": "CurrencyManager", "Coins": 0}, {"type": "LevellingSystem"}]},
            {"name": "Finished", "active": false, "components": [{"type": "FinishTime",
              "health": "#Player", "gameManager": "#Managers", "carSystem": "#Player"}]}]})");
        // The car's components get two frames to start before their values are replaced; a value
        // set earlier could be overwritten by the start.
        stepFrames(2);
        auto* car = find("Player")->getComponent<game::CarSystem>();
        car->Health = health;
        car->Crashes = crashes;
        // The health is held in two components, CarSystem and Health, and FinishTime has a
        // reference for each. Both are set so that they agree.
        find("Player")->getComponent<game::Health>()->health = health;
    }
    // The roots are searched because find() does not see the inactive object. The frame afterwards
    // lets the start of FinishTime run, which is where the reward is paid.
    void showFinished() {
        for (auto* r : engine().rootObjects())
            if (r->name() == "Finished") r->setActive(true);
        stepFrames(1);
    }
};

TEST_F(FinishTimeTest, TheFinishedScreenPaysOnceWhenFirstShown) {
    load(40, 2, 24);
    showFinished();
    // The default of -1 separates "nothing stored" from a stored 0. The expected numbers are the
    // first row of the reward table.
    EXPECT_FLOAT_EQ(SaveFiles::load(keys::save::ExperiencePoints, -1.0f), 120);
    EXPECT_FLOAT_EQ(SaveFiles::load(keys::save::Coins, -1.0f), 220);
    // Hidden and shown again: its start has run, nothing more is paid.
    find("Finished")->setActive(false);
    showFinished();
    EXPECT_FLOAT_EQ(SaveFiles::load(keys::save::Coins, -1.0f), 220);
}

// Zero experience is still written, but the coin total is not: the reward is -30 on a balance of
// 0, and no coin file may appear from that.
TEST_F(FinishTimeTest, AFinishAtFullHealthPaysNothing) {
    load(100, 3, 47);
    showFinished();
    EXPECT_FLOAT_EQ(SaveFiles::load(keys::save::ExperiencePoints, -1.0f), 0);
    EXPECT_FALSE(SaveFiles::exists(keys::save::Coins)) << "0 − 30 coins adds nothing";
}

// ---- the failed screen ------------------------------------------------------------------------

TEST_F(LevelRunTest, TheFailedScreenStartsSlowMotionShowsThePointerAndPlaysItsSound) {
    // "Ads" carries no component at all, so FailedTime finds the object but no ads manager on it,
    // and must go on without a warning.
    loadSceneText(R"({"objects": [{"template": "Audio/AudioManager"},
        {"name": "Time", "components": [{"type": "TimeController", "timeManager": "#Time"}, {"type": "TimeManager"}]},
        {"name": "Ads"},
        {"name": "Failed", "active": false, "components": [{"type": "FailedTime", "timeController": "#Time",
          "adsPlayer": "#Ads", "SoundName": "LevelFailed", "audioManager": "#AudioManager"}]}]})");
    stepFrames(1);
    eng::Cursor::setVisible(false);
    for (auto* r : engine().rootObjects())
        if (r->name() == "Failed") r->setActive(true);
    // No frame has been stepped since the object was switched on, so the time state and the
    // pointer have to change during the activation itself.
    EXPECT_EQ(find("Time")->getComponent<game::TimeController>()->TimeState, 1);
    EXPECT_TRUE(eng::Cursor::visible());
    stepSeconds(1);
    EXPECT_NEAR(engine().time().timeScale, 0.95f, 1e-3);
    // Without an ads manager on "Ads" and with the sound registered, nothing complains.
    EXPECT_EQ(logs().count(eng::log::Level::Warning), 0);
    EXPECT_EQ(logs().count(eng::log::Level::Error), 0);

    // Each time it is shown again it starts over.
    find("Time")->getComponent<game::TimeController>()->TimeState = 2;
    find("Failed")->setActive(false);
    for (auto* r : engine().rootObjects())
        if (r->name() == "Failed") r->setActive(true);
    EXPECT_EQ(find("Time")->getComponent<game::TimeController>()->TimeState, 1);
}

}  // namespace

namespace {

// The host scene as shipped: the car's health running out ends in the failed screen.
TEST_F(LevelRunTest, AWreckedCarInAHostSceneEndsOnTheFailedScreenInSlowMotion) {
    // The real scene is used here, so the whole chain from the car to the screens, the clock and
    // the HUD is covered, not a reduced canvas.
    loadAssetScene("World1");
    stepFrames(30);
    // The finish must exist beforehand, otherwise its absence after the failure would prove
    // nothing.
    ASSERT_FALSE(engine().findAll<game::FinishLine>(true).empty()) << "the level has a finish";
    // Only the field of CarSystem is set; a few frames must be enough for the rest of the scene to
    // notice it without a call from the test.
    find("Player")->getComponent<game::CarSystem>()->Health = 0;
    stepFrames(3);
    EXPECT_TRUE(shown("FailedScreen"));
    EXPECT_EQ(anyState("FinishedScreen"), nullptr);
    EXPECT_EQ(anyState("PauseMenu"), nullptr);
    EXPECT_TRUE(engine().findAll<game::FinishLine>(true).empty()) << "no finish after a failure";
    EXPECT_EQ(find("DrivingHud"), nullptr) << "the driving HUD is hidden";
    EXPECT_EQ(engine().findFirst<game::TimeController>()->TimeState, 1);
    EXPECT_EQ(screens().outcome(), game::ScreensManager::Outcome::Failed);
}

}  // namespace
