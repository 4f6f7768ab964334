// The driving screen in the shipped scenes, headless: every piece inside the screen's safe
// area and clear of every touch control on a desktop window, a notched phone and a 4:3
// tablet; the level's name as the level buttons caption it; the pause button pausing the
// run through the level's own pause, and hidden where there is none.
#include <gtest/gtest.h>

#include "levelflow/pause_and_resume.h"
#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"
#include "vehicle/car_system.h"

namespace {

namespace keys = game::keys;

struct Screen {
    const char* name;
    int width, height;
    const char* safeArea;  // "" for none
};

const Screen kScreens[] = {
    {"desktop", 1280, 720, ""},
    // A 19.5:9 phone held sideways with 110 px notch strips at both ends.
    {"phone", 2340, 1080, "110,0,2120,1080"},
    {"tablet", 2048, 1536, ""},
};

struct SceneHud {
    const char* scene;
    std::vector<const char*> level;  // the level's name and the hint under it
    std::vector<const char*> touch;  // roots of the touch controls besides the dashboard's
};

const std::vector<const char*> kLevelText{"Canvas/LevelText", "Canvas/LevelText/Hint"};

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string describe(const eng::Rect& r) {
    return "(" + std::to_string(int(r.min.x)) + ", " + std::to_string(int(r.min.y)) + ")–(" +
           std::to_string(int(r.max.x)) + ", " + std::to_string(int(r.max.y)) + ")";
}

class DrivingHudLayoutTest : public test::UiFixture,
                             public ::testing::WithParamInterface<SceneHud> {
  protected:
    // Every control a finger can press under `root` (and the steering wheel), with each
    // touch layout shown at once: whichever the player picked must stay clear of the HUD.
    void collectTouch(eng::GameObject& root, std::vector<eng::GameObject*>& out) {
        for (eng::Transform* t : root.transform().children()) {
            eng::GameObject& g = t->gameObject();
            if (g.name().size() > 7 && g.name().ends_with(" Layout")) g.setActive(true);
            if (!g.activeSelf()) continue;
            const bool pressable = g.getComponent<eng::Button>() ||
                                   g.getComponent<eng::EventTrigger>() || g.name() == "Wheel";
            if (pressable) out.push_back(&g);
            collectTouch(g, out);
        }
    }
};

TEST_P(DrivingHudLayoutTest, EveryPieceIsInsideTheSafeAreaAndClearOfTheTouchControls) {
    const SceneHud& s = GetParam();
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        std::vector<std::string> options{"--width", std::to_string(screen.width), "--height",
                                         std::to_string(screen.height), "--touch"};
        if (*screen.safeArea) options.insert(options.end(), {"--safe-area", screen.safeArea});
        restart(options);
        loadAssetScene(s.scene);
        stepFrames(3);
        // The pop-up cards rest shrunk to nothing; lay them out as they show.
        const std::string music = "MusicPlayer/NowPlayingCanvas/NowPlaying";
        for (const std::string& card : {std::string("DrivingHud/Achievement Card"), music}) {
            ASSERT_NE(find(card), nullptr) << card;
            find(card)->transform().setLocalScale({1, 1, 1});
        }
        std::vector<std::string> hud{"DrivingHud/Health Bar", "DrivingHud/Speedometer",
                                     "DrivingHud/Stunt Caption", "DrivingHud/Achievement Card",
                                     music};
        if (std::string(s.scene) != "TestTrack") hud.push_back("DrivingHud/Pause Button");
        hud.insert(hud.end(), s.level.begin(), s.level.end());
        std::vector<eng::GameObject*> touch;
        for (const char* root : s.touch) {
            eng::GameObject* g = find(root);
            ASSERT_NE(g, nullptr) << root;
            collectTouch(*g, touch);
        }
        eng::GameObject* dashboard = find("DrivingHud/Dashboard");
        ASSERT_NE(dashboard, nullptr) << "dashboard buttons on a touch screen";
        collectTouch(*dashboard, touch);
        ASSERT_GE(touch.size(), 8u) << "pedals, handbrake, gear, steering and dashboard";

        const eng::Rect safe = ui().safeArea();
        auto inside = [&](const std::string& what, const eng::Rect& r) {
            EXPECT_GT(r.width(), 8) << what;
            EXPECT_GT(r.height(), 8) << what;
            EXPECT_TRUE(r.min.x >= safe.min.x - 0.5f && r.max.x <= safe.max.x + 0.5f &&
                        r.min.y >= safe.min.y - 0.5f && r.max.y <= safe.max.y + 0.5f)
                << what << " at " << describe(r) << " inside the safe area " << describe(safe);
        };
        for (eng::GameObject* t : touch) inside(t->path(), screenRect(t->path()));
        for (const std::string& path : hud) {
            const eng::Rect r = screenRect(path);
            inside(path, r);
            for (eng::GameObject* t : touch) {
                const eng::Rect c = screenRect(t->path());
                EXPECT_FALSE(overlap(r, c)) << path << " at " << describe(r) << " covers "
                                            << t->path() << " at " << describe(c);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    LevelScenes, DrivingHudLayoutTest,
    ::testing::Values(SceneHud{"World1", kLevelText, {"Canvas/TouchControls"}},
                      SceneHud{"World2", kLevelText, {"Canvas/TouchControls"}},
                      SceneHud{"Training1", kLevelText, {"Canvas/TouchControls"}},
                      SceneHud{"Training2", kLevelText, {"Canvas/TouchControls"}},
                      SceneHud{"Training3", kLevelText, {"Canvas/TouchControls"}},
                      SceneHud{"Challenge", {"UI/Hud/Round", "UI/Hud/Hint"}, {"UI/Hud/TouchControls"}},
                      SceneHud{"TestTrack", {}, {"Canvas"}}),
    [](const auto& info) { return std::string(info.param.scene); });

class DrivingHudTest : public test::UiFixture {
  protected:
    std::string levelText() { return find("Canvas/LevelText")->getComponent<eng::Text>()->text; }
    void tap(const std::string& path) {
        const eng::Rect r = screenRect(path);
        click(0, r.center());
    }
    float scale() { return engine().time().timeScale; }
    eng::GameObject* pauseMenu() { return find("Canvas/PauseMenu"); }
};

TEST_F(DrivingHudTest, TheLevelNameIsTheOneTheLevelButtonsShow) {
    // The menu's "Level 12" button stores index 11; World2's buttons start at "Level 25".
    struct Row {
        const char* scene;
        int chosen;
        const char* shown;
    };
    for (const Row& r : {Row{"World1", 11, "Level 12"}, Row{"World1", 0, "Level 1"},
                         Row{"World2", 30, "Level 31"}}) {
        SCOPED_TRACE(r.shown);
        game::SaveFiles::save(keys::save::LoadedLevel, r.chosen);
        game::SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
        loadAssetScene(r.scene);
        stepFrames(2);
        EXPECT_EQ(levelText(), r.shown);
    }
    // One scene per level: the label keeps the scene's own name.
    loadAssetScene("Training2");
    stepFrames(2);
    EXPECT_EQ(levelText(), "Training 2");
}

TEST_F(DrivingHudTest, TheHealthBarTurnsRedAtAThirdOfTheCarsHitPointsLeft) {
    loadAssetScene("Training1");
    stepFrames(2);
    auto& bar = get<eng::Slider>("DrivingHud/Health Bar");
    auto& fill = get<eng::Image>("DrivingHud/Health Bar/Area/Fill");
    const float full = bar.maxValue;
    ASSERT_GT(full, 0);
    const eng::Color healthy = fill.color;
    // The bar's range is the car's starting hit points (a crash sets the bar to the hit
    // points left); the low colour from 35 % of it down.
    for (const auto& [left, low] : {std::pair{1.0f, false}, {0.36f, false}, {0.35f, true},
                                    {0.1f, true}, {0.8f, false}}) {
        SCOPED_TRACE(left);
        bar.setValue(full * left);
        stepFrames(1);
        EXPECT_EQ(fill.color == healthy, !low);
        if (low) EXPECT_GT(fill.color.r, fill.color.g + 0.4f) << "red";
    }
}

TEST_F(DrivingHudTest, ThePauseButtonPausesAsEscapeDoesAndTheKeysResume) {
    loadAssetScene("World1");
    stepSeconds(1);
    ASSERT_NE(find("DrivingHud/Pause Button"), nullptr);
    tap("DrivingHud/Pause Button");
    ASSERT_NE(pauseMenu(), nullptr) << "the pause menu shows";
    EXPECT_TRUE(logs().contains("Pause!"));
    EXPECT_EQ(find("Canvas/LevelText"), nullptr) << "the level name hides with the pause";
    stepFrames(10);
    EXPECT_FLOAT_EQ(scale(), 0) << "time faded to a stop";
    EXPECT_TRUE(find("Canvas")->getComponent<game::PauseAndResume>()->isPaused);

    eng::ScriptedInput in(engine());
    in.buttonDown("Escape");
    stepFrames(1);
    in.buttonUp("Escape");
    stepFrames(10);
    EXPECT_EQ(pauseMenu(), nullptr);
    EXPECT_FLOAT_EQ(scale(), 1) << "the keys resume a run paused by the button";
    EXPECT_NE(find("DrivingHud/Pause Button"), nullptr);

    // Once the run has failed there is nothing to pause.
    find("Player")->getComponent<game::CarSystem>()->Health = 0;
    stepFrames(3);
    ASSERT_NE(find("Canvas/FailedScreen"), nullptr);
    find("Canvas")->getComponent<game::PauseAndResume>()->PauseButton();
    stepFrames(1);
    EXPECT_EQ(pauseMenu(), nullptr) << "no pause over the failed screen";
}

TEST_F(DrivingHudTest, ThePauseButtonPausesTheChallengeRoundAndIsHiddenWithoutAPause) {
    loadAssetScene("Challenge");
    stepSeconds(0.5);
    tap("DrivingHud/Pause Button");
    EXPECT_NE(find("UI/PauseScreen"), nullptr);
    EXPECT_FLOAT_EQ(scale(), 0);
    eng::ScriptedInput in(engine());
    in.buttonDown("Escape");
    stepFrames(1);
    in.buttonUp("Escape");
    stepFrames(1);
    EXPECT_EQ(find("UI/PauseScreen"), nullptr) << "the next Escape resumes the round";
    EXPECT_FLOAT_EQ(scale(), 1);

    // The test track has no pause to run.
    loadAssetScene("TestTrack");
    stepFrames(2);
    EXPECT_EQ(find("DrivingHud/Pause Button"), nullptr);
}

}  // namespace
