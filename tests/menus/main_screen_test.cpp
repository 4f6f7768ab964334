// The main screen: captions from the stored progress, the continue button's choice of
// world, the news from the remote configuration and the store link.
#include <gtest/gtest.h>

#include "menus/button_animate.h"
#include "menus/main_screen.h"
#include "persistence/save_files.h"
#include "platform/app/app.h"
#include "platform/net/remote_config.h"
#include "support/ui_fixture.h"

namespace {

// Progress is written to the save files, a small scene around a MainScreen is loaded, and the
// tests read back captions, saved values, the active scene, the headline and the opened store
// link. scene() splices its arguments straight into the JSON, so worlds must be a valid JSON
// array. A world's SceneNumber is an index into the loading manager's Level list: 1 is HostA and 2
// is HostB. The stored level has to be saved before the load, since the captions are read one
// frame later.
std::string scene(int levelsNumber, const std::string& worlds) {
    return R"({"objects": [
  {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["Menu", "HostA", "HostB"]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Start", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
       {"type": "ButtonAnimate"}], "children": [{"name": "Label", "components": [{"type": "Text", "text": "?"}]}]},
    {"name": "Levels", "components": [{"type": "Text"}]},
    {"name": "Headline", "components": [{"type": "Text", "text": "from the scene"}]},
    {"name": "Main", "components": [{"type": "MainScreen", "loadingManager": "#Loading",
       "StartText": "#Canvas/Start/Label", "LevelsText": "#Canvas/Levels", "NewsTitle": "#Canvas/Headline",
       "buttons": ["#Canvas/Start"], "ContinueButtonAnimation": "#Canvas/Start",
       "LevelsNumber": )" +
           std::to_string(levelsNumber) + R"(, "Worlds": )" + worlds + R"(}]}]}]})";
}

// Both ends of a range belong to it: level 5 is still in A and level 6 is the first in B. Level 0
// is in neither.
const char* kTwoWorlds =
    R"([{"Name": "A", "SceneNumber": 1, "Levels": [1, 5]}, {"Name": "B", "SceneNumber": 2, "Levels": [6, 10]}])";

class MainScreenTest : public test::UiFixture {
  protected:
    void SetUp() override {
        // The base set-up has to run first, as it provides the engine that the scenes are added
        // to. The two hosts are empty, because the tests only ask which one became active.
        UiFixture::SetUp();
        scenes().addScene("HostA", test::json(R"({"objects": []})"));
        scenes().addScene("HostB", test::json(R"({"objects": []})"));
    }
    // Looked up anew on each call, because the tests load the scene repeatedly and a kept
    // reference would point into the old one.
    game::MainScreen& screen() { return get<game::MainScreen>("Canvas/Main"); }
};

TEST_F(MainScreenTest, CaptionsAndPulseFollowTheStoredLevel) {
    // The number shown is LevelsNumber minus the stored level: 25 − 7 = 18. At 25 and beyond
    // nothing is left, so the caption changes and the pulse stops. A missing file counts as level
    // 1, giving 24, and so differs from a stored 0, which gives 25 and the start caption.
    struct Row {
        int stored;  // −1: fresh install
        const char* levelsText;
        const char* startText;
        bool pulses;
    } rows[] = {{-1, "24", "Continue", true},   {0, "25", "Start Now!", true},
                {7, "18", "Continue", true},    {24, "1", "Continue", true},
                {25, "More Soon", "Continue", false}, {30, "More Soon", "Continue", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // Clears the value of the previous row, so that the −1 row really has no file. Removing a
        // file that does not exist is not an error.
        std::filesystem::remove(dataDir() / "Level");
        if (r.stored >= 0) game::SaveFiles::saveInt("Level", r.stored);
        ASSERT_EQ(loadSceneText(scene(25, kTwoWorlds)).errors, 0);
        stepFrames(1);
        EXPECT_EQ(get<eng::Text>("Canvas/Levels").text, r.levelsText);
        EXPECT_EQ(get<eng::Text>("Canvas/Start/Label").text, r.startText);
        EXPECT_EQ(get<game::ButtonAnimate>("Canvas/Start").CustomAnimation, r.pulses);
    }
}

TEST_F(MainScreenTest, ContinueStoresTheLevelAndLoadsTheWorldThatHoldsIt) {
    // Where no world holds the level, nothing is stored, the flag stays false and the scene does
    // not change. With 26 stored and 10 levels the result is 10 − 1 = 9, which lies in 6 to 10 and
    // so leads to HostB.
    struct Row {
        int stored;
        int levelsNumber;
        const char* worlds;
        int loadedLevel;     // −1: nothing stored
        const char* scene;   // the scene it lands in
    } rows[] = {
        {7, 25, kTwoWorlds, 7, "HostB"},
        {1, 25, kTwoWorlds, 1, "HostA"},
        {5, 25, kTwoWorlds, 5, "HostA"},
        {6, 25, kTwoWorlds, 6, "HostB"},
        {0, 25, kTwoWorlds, -1, "TestScene"},  // no world holds level 0
        // Every level finished: the last level is played again, not one past it.
        {26, 10, kTwoWorlds, 9, "HostB"},
        // Overlapping ranges: the first world in the list wins.
        {3, 25, R"([{"SceneNumber": 2, "Levels": [0, 5]}, {"SceneNumber": 1, "Levels": [3, 9]}])", 3,
         "HostB"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // Both results of the previous row have to go, or the row for level 0 would find the 6
        // stored just before it and fail.
        std::filesystem::remove(dataDir() / "LoadedLevel");
        std::filesystem::remove(dataDir() / "LoadedLevelMainMenu");
        game::SaveFiles::saveInt("Level", r.stored);
        ASSERT_EQ(loadSceneText(scene(r.levelsNumber, r.worlds)).errors, 0);
        stepFrames(1);
        screen().ContinueButton();
        // Gives the loading manager time to finish the scene change before the active scene is
        // read.
        stepSeconds(1);
        EXPECT_EQ(game::SaveFiles::loadInt("LoadedLevel", -1), r.loadedLevel);
        EXPECT_EQ(game::SaveFiles::loadBool("LoadedLevelMainMenu"), r.loadedLevel >= 0);
        EXPECT_EQ(scenes().activeSceneName(), r.scene);
    }
}

TEST_F(MainScreenTest, NewsComeFromTheRemoteConfigurationAsPlainText) {
    auto* config = eng::RemoteConfig::of(engine());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(loadSceneText(scene(25, kTwoWorlds)).errors, 0);
    // Until the first fetch completes the headline keeps its scene text.
    EXPECT_EQ(get<eng::Text>("Canvas/Headline").text, "from the scene");
    stepFrames(3);
    // Offline (headless) the shipped configuration holds the news.
    EXPECT_EQ(get<eng::Text>("Canvas/Headline").text, config->getString("NewsTitle", "?"));
    EXPECT_FALSE(get<eng::Text>("Canvas/Headline").text.empty());

    // Tags and placeholders must arrive character for character. The text has no quotes or
    // backslashes, so it can be spliced into the JSON below as it is.
    const std::string markup = "<b>Big</b> {0} %s news";
    ASSERT_TRUE(config->apply(R"({"NewsTitle": ")" + markup + R"("})", eng::ConfigOrigin::Remote,
                              "test"));
    // Called by hand, it copies the configuration into the headline at once, so no frame is
    // needed.
    screen().Fetch();
    EXPECT_EQ(get<eng::Text>("Canvas/Headline").text, markup);
    ASSERT_TRUE(config->apply(R"({"AdsNumber": 0})", eng::ConfigOrigin::Remote, "test"));
    screen().Fetch();
    // The new configuration has no NewsTitle, and the headline goes empty instead of keeping the
    // previous title.
    EXPECT_EQ(get<eng::Text>("Canvas/Headline").text, "");
}

TEST_F(MainScreenTest, RateOpensTheStorePageOfThePackage) {
    ASSERT_EQ(loadSceneText(scene(25, kTwoWorlds)).errors, 0);
    screen().Rate();
    // Has to stop the test here, because back() on an empty list is undefined behaviour.
    ASSERT_FALSE(eng::App::openedUrls().empty());
    EXPECT_EQ(eng::App::openedUrls().back(),
              "market://details?id=" + eng::App::packageIdentifier());
}

}  // namespace
