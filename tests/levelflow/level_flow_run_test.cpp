// Whole runs of the level flow through the flipdrive program (in-process, headless), as a
// player plays them: from the main menu into a level, to the finish, paid, on to the next
// level; and a fall off the road, the failed screen and a restart. The game's own assets
// are used, with two plain straight levels in place of the shipped ones, so the runs
// follow the flow and not the shape of a track.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_runner.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/resources.h"

namespace {

namespace fs = std::filesystem;

const char* kStraight = R"JSON({"name": "Level (%d)", "children": [
  {"name": "Road", "tag": "Road", "position": [0, -0.5, 150], "components": [
    {"type": "MeshRenderer", "mesh": {"kind": "box", "size": [12, 1, 320]}, "material": "materials/Asphalt", "isStatic": true},
    {"type": "BoxCollider", "size": [12, 1, 320]}]},
  {"name": "Start", "position": [0, 0.15, 0]},
  {"name": "Finish", "position": [0, 3, 120], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [14, 6, 2]}, {"type": "FinishLine", "releasedLevel": %d}]}]})JSON";

class LevelFlowRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/flipdrive-levelflow-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // The shipped assets, linked, except the level templates.
        const fs::path real = eng::Resources::root();
        const fs::path assets = dir_ / "assets";
        fs::create_directories(assets / "Resources" / "Levels");
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "Resources") fs::create_symlink(e.path(), assets / e.path().filename());
        for (const auto& e : fs::directory_iterator(real / "Resources"))
            if (e.path().filename() != "Levels")
                fs::create_symlink(e.path(), assets / "Resources" / e.path().filename());
        for (int n : {0, 1}) {
            char text[2048];
            std::snprintf(text, sizeof text, kStraight, n, n + 1);
            std::ofstream(assets / "Resources" / "Levels" / ("Level (" + std::to_string(n) + ").json")) << text;
        }
        saved_ = real;
        eng::Resources::setRoot(assets);
    }
    void TearDown() override {
        eng::Resources::setRoot(saved_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int run(const std::string& script) {
        const fs::path file = fs::path(FLIPDRIVE_SOURCE_ASSETS).parent_path() / "tests" / "levelflow" / "data" / script;
        std::vector<std::string> all{"flipdrive", "--headless", "--data-dir", (dir_ / "data").string(),
                                     "--script", file.string(), "--probe-out", (dir_ / "out.jsonl").string()};
        std::vector<const char*> argv;
        for (auto& a : all)
            argv.push_back(a.c_str());
        eng::log::LogCapture quiet;
        const int code = app::run(int(argv.size()), argv.data());
        std::ifstream in(dir_ / "out.jsonl");
        for (std::string line; std::getline(in, line);)
            probes_.push_back(eng::Json::parse(line));
        return code;
    }
    // The first reading of a probe path.
    eng::Json value(const std::string& path) {
        for (auto& p : probes_)
            if (p["path"] == path) return p["value"];
        ADD_FAILURE() << "no reading of " << path;
        return {};
    }
    fs::path dir_, saved_;
    std::vector<eng::Json> probes_;
};

TEST_F(LevelFlowRun, FromTheMenuToTheFinishPaidAndOnToTheNextLevel) {
    ASSERT_EQ(run("finish_and_next.json"), 0);
    EXPECT_EQ(value("save:LoadedLevel"), 0) << "the button of Level 1 chose index 0";
    EXPECT_EQ(value("save:LoadedLevelMainMenu"), false) << "the host scene used the choice";
    // At the finish: level 1 released, health 60 and one crash paid with LastLevel 47 (m = 4).
    EXPECT_EQ(value("@GameManager.level"), 0);
    EXPECT_EQ(value("save:Level"), 1);
    EXPECT_GE(value("save:StatsLevelsFinished").get<int>(), 1);
    EXPECT_FLOAT_EQ(value("save:ExperiencePoints").get<float>(), 160);
    EXPECT_FLOAT_EQ(value("save:CurrentLevel").get<float>(), 2);
    EXPECT_FLOAT_EQ(value("save:Coins").get<float>(), 310);
    EXPECT_EQ(value("Canvas/FinishedScreen/Reward/Text.text"), "+160 XP   +310 COINS");
    // NEXT: the host scene again with the next level, the car at its start.
    EXPECT_EQ(value("scene.name"), "World1");
    EXPECT_EQ(value("Level (1).active"), true);
    EXPECT_NEAR(value("Player.position")[2].get<float>(), 0, 0.5);
    EXPECT_EQ(value("save:StatsLevelsPlayed"), 2);
}

TEST_F(LevelFlowRun, AFallOffTheRoadFailsInSlowMotionAndRestartPlaysTheLevelAgain) {
    ASSERT_EQ(run("fall_and_restart.json"), 0);
    EXPECT_LE(value("Player.position")[1].get<float>(), -9);
    EXPECT_EQ(value("@CarInteractions.Failed"), true);
    EXPECT_EQ(value("@TimeController.TimeState"), 1) << "the failed screen starts slow motion";
    EXPECT_EQ(value("save:StatsLevelsFinished"), nullptr);
    // RESTART: the same level, a fresh run at normal speed.
    EXPECT_EQ(value("scene.name"), "World1");
    EXPECT_EQ(value("Level (0).active"), true);
    EXPECT_EQ(value("Canvas/FailedScreen.active"), false);
    EXPECT_FLOAT_EQ(value("time.timeScale").get<float>(), 1);
}

TEST_F(LevelFlowRun, TheTrainingSeriesReleasesEachSceneAndGoesOnInBuildOrder) {
    ASSERT_EQ(run("training_series.json"), 0);
    EXPECT_EQ(value("@CarInteractions.Finished"), true);
    EXPECT_EQ(value("pref:Level"), 3) << "Training1 is build index 3";
    EXPECT_EQ(value("@ButtonSettings.releasedLevel"), 4);
    EXPECT_EQ(value("Canvas/LevelText/Text.text"), "Training 2");
}

TEST_F(LevelFlowRun, TheChallengeFinishStopsTimeAndTheNextRoundIsLonger) {
    ASSERT_EQ(run("challenge_rounds.json"), 0);
    EXPECT_EQ(value("UI/Hud/Round/Text.text"), "Round 1");
    EXPECT_FLOAT_EQ(value("Finish.position")[2].get<float>(), 120);
    EXPECT_FLOAT_EQ(value("time.timeScale").get<float>(), 0) << "the finish screen stops time";
    // The next round: the same scene again, the goal 60 m further, time running.
    float second = 0;
    for (auto& p : probes_)
        if (p["path"] == "Finish.position") second = p["value"][2].get<float>();
    EXPECT_FLOAT_EQ(second, 180);
    bool running = false, label = false;
    for (auto& p : probes_) {
        running |= p["path"] == "time.timeScale" && p["value"] == 1.0;
        label |= p["path"] == "UI/Hud/Round/Text.text" && p["value"] == "Round 2";
    }
    EXPECT_TRUE(running);
    EXPECT_TRUE(label);
}

}  // namespace
