// Scene and level loading as the menus and the end screens use it: the loading screen,
// how the chosen level travels from a button through the save files into the host scene,
// the next / restart / main-menu rules, and loads that cannot be done.
#include <gtest/gtest.h>

#include "level_flow_fixture.h"
#include "levelflow/button_settings.h"
#include "levelflow/game_manager.h"
#include "levelflow/level_loader.h"
#include "levelflow/level_loader_button.h"
#include "levelflow/loading_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "persistence/save_files.h"
#include "platform/data/scene_event.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using game::Preferences;
using game::SaveFiles;
namespace keys = game::keys;
using eng::log::Level;

// The helpers look their component up again on each call. Every scene load replaces the objects,
// so a reference kept from before a load would point into the old scene.
class LevelLoadingTest : public test::LevelFlowFixture {
  protected:
    // The result of findFirst is dereferenced unchecked, so the active scene must hold a
    // GameManager when this is called; the same goes for loader() and its LoadingManager.
    game::GameManager& gameManager() { return *engine().findFirst<game::GameManager>(); }
    game::LoadingManager& loader() { return *engine().findFirst<game::LoadingManager>(); }
    // The default of -100 is no level index, so it marks a file that was not written, whereas 0
    // would look like a stored first level.
    int loadedLevel() { return SaveFiles::load(keys::save::LoadedLevel, -100); }
    bool chosen() { return SaveFiles::load(keys::save::LoadedLevelMainMenu, false); }
    // One frame is stepped after the load, so what the new scene does in its first frame has
    // happened before the test looks at it or changes its fields.
    void startIn(const std::string& scene) {
        scenes().loadScene(scene);
        stepFrames(1);
    }
};

// The caption "Level 12" becomes index 11, which is stored together with the flag. The host scene
// then creates the template for that index, or the one before it, depending on the LevelState
// preference.
TEST_F(LevelLoadingTest, TheLevelButtonsChoiceTravelsIntoTheHostScene) {
    // Both templates are needed: the pass with LevelState 1 creates Level (11), the pass with
    // LevelState 0 creates Level (10).
    addLevels({10, 11});
    // The button names no loadingManager, and the load must work all the same. Its sceneNumber 1
    // is an index into the Level list, which gives "World1".
    scenes().addScene("MainMenu", test::json(R"({"objects": [
        {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["MainMenu", "World1", "World2"]}]},
        {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Level 12"},
          {"type": "LevelLoaderButton", "Text": "#Button", "sceneNumber": 1}]}]})"));
    // LevelState shifts the template but not the level the game manager reports: stored index 11
    // gives Level (11) for state 1 and Level (10) for state 0, while GameManager::level is 11 both
    // times.
    for (int levelState : {1, 0}) {
        Preferences::set(keys::pref::LevelState, levelState);
        startIn("MainMenu");
        eng::invokeMethod(*find("Button"), "LevelLoaderButton", "LoadLevel", {});
        // These checks come before settle() on purpose. The choice has to be on disk before the
        // host scene starts, because that scene reads it from there and clears the flag
        // afterwards.
        EXPECT_EQ(loadedLevel(), 11);
        EXPECT_TRUE(chosen());
        EXPECT_TRUE(logs().contains("Loading level 11"));
        settle();
        EXPECT_EQ(scenes().activeSceneName(), "World1");
        EXPECT_EQ(levelCreated(), levelState == 1 ? "Level (11)" : "Level (10)");
        EXPECT_EQ(gameManager().level, 11);
        EXPECT_FALSE(chosen()) << "the choice is used once";
        EXPECT_TRUE(logs().contains("Loaded level from main menu"));
    }
}

// With the flag unset the host scene goes by the "Level" save file. With the flag set it goes by
// "LoadedLevel", even if "Level" holds a different number.
TEST_F(LevelLoadingTest, WithoutAChoiceTheHostSceneCreatesTheReleasedLevel) {
    addLevels({0, 3});
    startIn("World1");
    EXPECT_EQ(levelCreated(), "Level (0)") << "the scene value when nothing is stored";
    EXPECT_TRUE(logs().contains("Loaded level normally"));

    // A reload by the pause keys after a menu choice: the choice is used up, the released
    // level is created, which may differ from the level just played.
    SaveFiles::save(keys::save::Level, 3);
    // The two files disagree deliberately: "Level" holds 3 and "LoadedLevel" holds 0, so the
    // template created shows which of them was used.
    SaveFiles::save(keys::save::LoadedLevel, 0);
    SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
    startIn("World1");
    EXPECT_EQ(levelCreated(), "Level (0)");
    // The first start has used up the flag, so this reload falls back to the stored "Level" and
    // creates Level (3) instead of Level (0). The load is asynchronous and needs settle() before
    // the result can be read.
    scenes().loadSceneAsync(scenes().activeSceneIndex());
    settle();
    EXPECT_EQ(levelCreated(), "Level (3)");
    EXPECT_EQ(gameManager().level, 3);
}

// Next stores level + 1 while the level is below LastLevel; at or beyond LastLevel it goes to the
// menu and stores no choice. Restart stores the level unchanged. In these rows the stored index
// picks the scene: 23 gives World1, 24 and 47 give World2, and 48 gives no scene that can be
// loaded.
TEST_F(LevelLoadingTest, NextRestartAndMainMenuStoreTheLevelAndPickTheHostScene) {
    struct Case {
        // The name of the GameManager method, which is invoked by that name below.
        const char* op;
        int level;
        int lastLevel;
        int storedLevel;  // "LoadedLevel" afterwards (-100: untouched)
        bool flag;        // "LoadedLevelMainMenu" afterwards
        const char* scene;
    };
    // The rows sit on the borders. Next from 22 and from 23 straddles the change of host scene,
    // Next from 46 and from 47 straddles LastLevel, and a LastLevel of 60 lets the index run on to
    // 48, which has no host scene.
    const Case cases[] = {
        {"Next", 22, 47, 23, true, "World1"},    {"Next", 23, 47, 24, true, "World2"},
        {"Next", 46, 47, 47, true, "World2"},    {"Next", 47, 47, -100, false, "MainMenu"},
        {"Next", 50, 47, -100, false, "MainMenu"}, {"Next", 47, 60, 48, true, "World9"},
        {"Restart", 23, 47, 23, true, "World1"}, {"Restart", 24, 47, 24, true, "World2"},
        {"Restart", 48, 47, 48, true, "World9"}, {"MainMenu", 5, 47, -100, false, "MainMenu"},
    };
    // These are the indexes that the successful rows store. Since the operations set LevelState to
    // 1, the host scene asks for the template of the stored index itself, without the shift by
    // one.
    addLevels({23, 24, 47});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " from " + std::to_string(c.level));
        // Files outlive a scene load, so what the previous case stored would spoil the "untouched"
        // checks. They are removed before startIn(), because the starting scene would otherwise
        // take a leftover flag as a choice.
        std::filesystem::remove(dataDir() / "LoadedLevel");
        std::filesystem::remove(dataDir() / "LoadedLevelMainMenu");
        // Starting from 0 makes the later check for 1 prove that the operation itself wrote the
        // preference; even MainMenu, which stores no level, has to do so.
        Preferences::set(keys::pref::LevelState, 0);
        startIn("World1");
        // Set after startIn(), since the start of the scene gives GameManager::level its own value
        // and would overwrite an earlier one.
        gameManager().level = c.level;
        gameManager().LastLevel = c.lastLevel;
        eng::invokeMethod(*find("Managers"), "GameManager", c.op, {});
        // Read before settle(): once the host scene has started it clears the flag, and the
        // expected true would be gone.
        EXPECT_EQ(loadedLevel(), c.storedLevel);
        EXPECT_EQ(chosen(), c.flag);
        EXPECT_EQ(Preferences::get(keys::pref::LevelState, 0), 1);
        settle();
        // "World9": no scene is loaded, the host scene runs on.
        EXPECT_EQ(scenes().activeSceneName(),
                  std::string(c.scene) == "World9" ? "World1" : c.scene);
    }
}

TEST_F(LevelLoadingTest, TheLoadingScreenShowsARandomPictureAndTipAndFollowsTheLoad) {
    // The starting values are chosen so that a change shows: the tip "old" is not in the Tips
    // list, the fill begins at 0.3 rather than 0, and the picture has no sprite.
    scenes().addScene("MainMenu", test::json(R"({"objects": [
        {"name": "Loading", "components": [{"type": "Canvas"}, {"type": "LoadingManager",
          "LoadingScreen": "#Loading/Screen", "LoadingText": "#Loading/Screen/Tip",
          "Background": "#Loading/Screen/Picture", "ProgressFill": "#Loading/Screen/Fill",
          "Level": ["MainMenu", "World1"], "Tips": ["one", "two", "three"],
          "Images": [{"procedural": "sky"}, {"procedural": "grass"}]}],
          "children": [{"name": "Screen", "active": false, "children": [
            {"name": "Tip", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "old"}]},
            {"name": "Picture", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Fill", "components": [{"type": "RectTransform", "anchorMax": [0.3, 1]}]}]}]}]})"));
    addLevels({0});
    startIn("MainMenu");
    // ChangeScene brings the screen up at once, so everything on it is checked before settle()
    // replaces the menu with World1.
    loader().ChangeScene(1);
    // An inactive object is not found by find(), so a non-null result means the screen is shown.
    // The check is an ASSERT because the lines below dereference children of this object.
    eng::GameObject* shown = find("Loading/Screen");
    ASSERT_NE(shown, nullptr) << "the loading screen is up";
    // The tip is picked at random, so one of the three is accepted. A leftover "old" would fail.
    const std::string tip = find("Loading/Screen/Tip")->getComponent<eng::Text>()->text;
    EXPECT_TRUE(tip == "one" || tip == "two" || tip == "three") << tip;
    EXPECT_NE(find("Loading/Screen/Picture")->getComponent<eng::Image>()->sprite, nullptr);
    // The fill is driven through the right anchor, and the load has made no progress yet, so 0
    // must have replaced the 0.3 of the scene.
    EXPECT_FLOAT_EQ(find("Loading/Screen/Fill")->getComponent<eng::RectTransform>()->anchorMax.x, 0);
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "World1");

    // With no tips and pictures the screen keeps what it shows; the load goes on.
    scenes().addScene("MainMenu", test::json(R"({"objects": [
        {"name": "Loading", "components": [{"type": "LoadingManager", "LoadingScreen": "#Loading/Screen",
          "LoadingText": "#Loading/Screen/Tip", "Level": ["MainMenu", "World1"]}],
          "children": [{"name": "Screen", "active": false, "children": [
            {"name": "Tip", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "old"}]}]}]}]})"));
    startIn("MainMenu");
    // This LoadingManager has no Tips, Images, Background or ProgressFill. The call must cope with
    // the empty lists and the unset references.
    loader().ChangeScene(1);
    EXPECT_EQ(find("Loading/Screen/Tip")->getComponent<eng::Text>()->text, "old");
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "World1");
}

// The active scene is the same name before and after, which would prove nothing. Renaming
// "Managers" in the running scene makes the difference: the old name can be found again only if
// the scene was built anew.
TEST_F(LevelLoadingTest, RestartSceneReloadsTheActiveScene) {
    addLevels({0});
    startIn("World1");
    find("Managers")->setName("Marked");
    loader().RestartScene();
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "World1");
    EXPECT_NE(find("Managers"), nullptr) << "a fresh copy of the scene";
}

TEST_F(LevelLoadingTest, LoadsThatCannotBeDoneLeaveThePlayerOnAWorkingScreen) {
    // The JSON is cut off in the middle. The scene is therefore known by name but cannot be read,
    // which sets it apart from "Nowhere", a name with no scene behind it.
    writeAsset("scenes/Broken.json", "{\"objects\": [");
    startIn("MainMenu");
    // This reference may be kept across the whole test, because none of the loads below succeeds
    // and the menu scene stays the active one.
    auto& m = loader();
    m.Level = {"MainMenu", "World1", "Broken", "Nowhere"};

    // A number outside the list or a name that is no scene: one error line, nothing shown.
    for (int number : {-1, 4, 3}) {
        // The log is emptied for each number so that the count of exactly one error belongs to
        // this attempt. Here -1 and 4 lie outside the four entries, and 3 is "Nowhere".
        logs().clear();
        m.ChangeScene(number);
        settle();
        EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
        EXPECT_EQ(logs().count(Level::Error), 1) << "scene number " << number;
        EXPECT_EQ(find("Loading/Screen"), nullptr) << "the loading screen stays hidden";
    }
    // A scene that fails to load: the menu runs on and the loading screen goes away.
    logs().clear();
    m.ChangeScene(2);
    // Unlike the numbers above, this one passes the first checks, so the screen does come up; the
    // failure is noticed only during the load, which then has to hide it again.
    EXPECT_NE(find("Loading/Screen"), nullptr);
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(find("Loading/Screen"), nullptr);
    EXPECT_GE(logs().count(Level::Error, "Broken"), 1);
}

TEST_F(LevelLoadingTest, AMissingOrBrokenLevelTemplateLeavesTheHostSceneRunningWithoutIt) {
    // Two kinds of failure are covered: Level (1) has no template file, and the file of Level (2)
    // ends in the middle of its JSON.
    writeAsset("Resources/Levels/Level (2).json", "{\"name\": ");
    SaveFiles::save(keys::save::Level, 1);
    startIn("World1");
    EXPECT_EQ(levelCreated(), "");
    EXPECT_EQ(logs().count(Level::Error), 1);
    EXPECT_TRUE(logs().contains("Levels/Level (1)"));
    // The level number is set even though no template could be created, so the rest of the scene
    // still knows which level it is in.
    EXPECT_EQ(gameManager().level, 1);

    logs().clear();
    SaveFiles::save(keys::save::Level, 2);
    startIn("World1");
    EXPECT_EQ(levelCreated(), "");
    EXPECT_GE(logs().count(Level::Error, "Level (2)"), 1);
    // Ten more frames show that the scene keeps running after the failed template, not merely that
    // it was loaded.
    stepFrames(10);
    EXPECT_EQ(scenes().activeSceneName(), "World1");
}

TEST_F(LevelLoadingTest, TheCarIsPutAtTheLevelsStart) {
    addLevels({0});
    // The player begins far off and turned by 90 degrees, so both position and heading must be
    // changed by the level start. Gravity is off, which keeps the height of 1 exact enough for the
    // tolerance.
    scenes().addScene("World1", test::json(R"({"objects": [
        {"name": "Player", "position": [40, 7, -3], "rotation": [0, 90, 0],
         "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]},
        {"name": "Managers", "components": [{"type": "GameManager"}, {"type": "LevelLoader", "gameManager": "#Managers"}]}]})"));
    startIn("World1");
    const eng::Vec3 p = find("Player")->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    // A car still turned by 90 degrees about the vertical axis would have a forward z of 0, so 1
    // proves that the rotation was set as well.
    EXPECT_NEAR(find("Player")->transform().forward().z, 1, 1e-4);
}

TEST_F(LevelLoadingTest, GameManagerCountsAPlayedLevelAndStartsAtNormalSpeed) {
    addLevels({0});
    // The slow speed stands for what a slow-motion ending leaves behind: the time scale belongs to
    // the engine and would otherwise carry over into the next level.
    engine().setTimeScale(0.2f);
    startIn("World1");
    startIn("World1");
    EXPECT_EQ(SaveFiles::load(keys::save::StatsLevelsPlayed, 0), 2);
    EXPECT_FLOAT_EQ(engine().time().timeScale, 1);
}

// Spaces around the caption and a repeated "Level" are tolerated; a missing number, trailing
// letters or a number too large for an int give no index. "Level 0" does parse and yields -1,
// which is a value and not the empty result.
TEST(LevelLoaderButtonCaption, CaptionsNameTheLevelIndexOrNothing) {
    struct Case {
        const char* caption;
        std::optional<int> index;
    };
    const Case cases[] = {
        {"Level 12", 11}, {"Level 1", 0},     {"Level 48", 47},       {"Level 0", -1},
        {"Locked", {}},   {"Level ", {}},     {"Level 3a", {}},       {"", {}},
        {" Level 7 ", 6}, {"Level Level 5", 4}, {"Level 99999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::levelIndexFromCaption(c.caption), c.index) << '"' << c.caption << '"';
}

// "Locked" holds no number, so LoadLevel has to stop before it writes a file or starts a load. A
// sceneNumber that could be loaded is set, which shows that the caption alone decides.
TEST_F(LevelLoadingTest, ALockedButtonStoresAndLoadsNothing) {
    scenes().addScene("MainMenu", test::json(R"({"objects": [
        {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["MainMenu", "World1"]}]},
        {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Locked"},
          {"type": "LevelLoaderButton", "loadingManager": "#Loading", "Text": "#Button", "sceneNumber": 1}]}]})"));
    startIn("MainMenu");
    eng::invokeMethod(*find("Button"), "LevelLoaderButton", "LoadLevel", {});
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
    // Existence is checked instead of the value, because a load with a default could not tell a
    // missing file from one that holds that default.
    EXPECT_FALSE(SaveFiles::exists(keys::save::LoadedLevel));
    EXPECT_FALSE(SaveFiles::exists(keys::save::LoadedLevelMainMenu));
}

TEST_F(LevelLoadingTest, LoadSceneOnClickGoesToTheMainMenu) {
    addLevels({0});
    // The component is given no target and no reference to the loading manager, so the way to the
    // main menu has to come from its defaults.
    scenes().addScene("World1", test::json(std::string(R"({"objects": [
        {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["MainMenu", "World1"]}]},
        {"name": "Back", "components": [{"type": "LoadSceneOnClick"}]}]})")));
    startIn("World1");
    eng::invokeMethod(*find("Back"), "LoadSceneOnClick", "LoadScene", {});
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
}

// ---- one scene per level --------------------------------------------------------------------

class SceneSettingsTest : public test::LevelFlowFixture {
  protected:
    // MainMenu takes build index 0 and Stage1 to Stage6 take 1 to 6, so the number in a scene's
    // name equals its index. The releasedLevel of 99 matches no index, which makes it visible
    // whether the component replaced it.
    void SetUp() override {
        LevelFlowFixture::SetUp();
        game::ButtonSettings::releasedLevelStatic = 1;  // a fresh process
        std::vector<std::string> list{"MainMenu"};
        for (int i = 1; i <= 6; ++i) {
            list.push_back("Stage" + std::to_string(i));
            scenes().addScene(list.back(), test::json(R"({"objects": [
                {"name": "LoadingScreenStatic", "active": false},
                {"name": "Buttons", "components": [{"type": "ButtonSettings", "releasedLevel": 99}]}]})"));
        }
        scenes().setBuildList(list);
    }
    // releasedLevelStatic is a static member and outlives the engine of one test, so it is put
    // back for whatever test runs next in the process.
    void TearDown() override {
        game::ButtonSettings::releasedLevelStatic = 1;
        LevelFlowFixture::TearDown();
    }
    game::ButtonSettings& buttons() { return *find("Buttons")->getComponent<game::ButtonSettings>(); }
    // The root objects are walked because find() does not return inactive objects, and the picture
    // starts inactive. A scene without the object counts as not showing it.
    bool loadingShown() {
        for (auto* r : engine().rootObjects())
            if (r->name() == "LoadingScreenStatic") return r->activeSelf();
        return false;
    }
};

// With a release stored, the start copies it into the static member and sets releasedLevel to the
// build index of the scene: 7 and 5 for Stage5. Moving on must not lower the stored 7.
TEST_F(SceneSettingsTest, NextLevelLoadsTheFollowingSceneAndKeepsAHigherRelease) {
    Preferences::set(keys::pref::Level, 7);
    scenes().loadScene("Stage5");
    EXPECT_EQ(game::ButtonSettings::releasedLevelStatic, 7);
    EXPECT_EQ(buttons().releasedLevel, 5);
    buttons().ButtonNextLevel();
    EXPECT_TRUE(loadingShown());
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "Stage6");
    EXPECT_EQ(Preferences::get(keys::pref::Level), 7);

    // From the last scene there is no next one: the scene runs on without the picture.
    buttons().ButtonNextLevel();
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "Stage6");
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(Preferences::get(keys::pref::Level), 7);
}

// Both buttons lead to the main menu, but only ButtonMenu raises the release from 2 to 4, the
// index of Stage4. The pause button is tried first, while the stored 2 can still show that it
// wrote nothing.
TEST_F(SceneSettingsTest, TheMenuButtonReleasesThisSceneThePauseButtonDoesNot) {
    Preferences::set(keys::pref::Level, 2);
    scenes().loadScene("Stage4");
    buttons().ButtonMenuPause();
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(Preferences::get(keys::pref::Level), 2);

    scenes().loadScene("Stage4");
    buttons().ButtonMenu();
    // Checked before settle(): the preference and the static member are written when the button is
    // pressed, not when the menu arrives.
    EXPECT_EQ(Preferences::get(keys::pref::Level), 4);
    EXPECT_EQ(game::ButtonSettings::releasedLevelStatic, 4);
    settle();
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
}

// Without the preference the start leaves the fields alone, so releasedLevel stays 99 instead of
// becoming 3. ButtonMenu then has to work with a null loadingImage and stores that 99.
TEST_F(SceneSettingsTest, WithoutAStoredReleaseTheSceneValuesStay) {
    scenes().loadScene("Stage3");
    EXPECT_EQ(buttons().releasedLevel, 99);
    EXPECT_EQ(buttons().LevelTest, 1);
    EXPECT_EQ(game::ButtonSettings::releasedLevelStatic, 1);
    EXPECT_EQ(buttons().loadingImage.get(), nullptr);
    // The release step stores the scene value.
    buttons().ButtonMenu();
    EXPECT_EQ(Preferences::get(keys::pref::Level), 99);
}

}  // namespace
