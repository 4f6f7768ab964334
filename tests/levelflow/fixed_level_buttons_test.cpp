// The fixed level buttons: the lock system against its preference, the scene-per-level
// buttons against the released level shared by ButtonSettings, the mode buttons, and the
// seeding of the lock flags.
#include <gtest/gtest.h>

#include "levelflow/button_settings.h"
#include "levelflow/level_manager_unlocked.h"
#include "levelflow/lock_level.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "support/ui_fixture.h"

namespace {

class FixedLevelButtonsTest : public test::UiFixture {
  protected:
    void TearDown() override {
        // The released level is static and outlives the scene, so a value left by one test would
        // open or lock buttons in the next.
        game::ButtonSettings::releasedLevelStatic = 1;
        UiFixture::TearDown();
    }
};

// A button is open when its LevelNumber is at most the unlocked number. With the scene value 2,
// levels 1 and 2 open and 3 stays locked, which reads "110".
TEST_F(FixedLevelButtonsTest, LockSystemOpensButtonsUpToTheUnlockedNumber) {
    const char* scene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "B1", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [{"name": "Lock"}]},
      {"name": "B2", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [{"name": "Lock"}]},
      {"name": "B3", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [{"name": "Lock"}]},
      {"name": "Locks", "components": [{"type": "LevelsLockSystem", "UnlockedLevelNumber": 2, "LevelsButtons": [
        {"LevelNumber": 1, "LockedScreen": "#Canvas/B1/Lock", "LevelButton": "#Canvas/B1"},
        {"LevelNumber": 2, "LockedScreen": "#Canvas/B2/Lock", "LevelButton": "#Canvas/B2"},
        {"LevelNumber": 3, "LockedScreen": "#Canvas/B3/Lock", "LevelButton": "#Canvas/B3"}]}]}]}]})";
    struct Row {
        int stored;  // −1: nothing stored, the scene value 2 counts
        const char* open;
    } rows[] = {{-1, "110"}, {3, "111"}, {0, "000"}};
    // A stored 0 must differ from no stored value: 0 locks all three buttons, while a missing key
    // falls back to the scene's 2. That is why the key is deleted first and written only for rows
    // from 0 up.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        eng::Prefs::deleteKey("UnlockedLevelNumber");
        if (r.stored >= 0) eng::Prefs::setInt("UnlockedLevelNumber", r.stored);
        // The scene is loaded afresh after the preference is set, so each row starts with new
        // components and no lock state from the row before.
        ASSERT_EQ(loadSceneText(scene).errors, 0);
        stepFrames(1);
        std::string open;
        for (const char* b : {"Canvas/B1", "Canvas/B2", "Canvas/B3"}) {
            const bool on = get<eng::Button>(b).enabled();
            // An open button's Lock can no longer be found, a locked one's can, so the two must
            // change together.
            EXPECT_EQ(find(std::string(b) + "/Lock") == nullptr, on) << b;
            open += on ? '1' : '0';
        }
        EXPECT_EQ(open, r.open);
    }
}

// These buttons compare their Level with the static value and stay enabled components; a lock only
// clears `interactable`. Level 3 opens at exactly 3, and the last row, 2, shows that it locks
// again after having been open.
TEST_F(FixedLevelButtonsTest, SceneButtonsFollowTheReleasedLevelOfThisProcess) {
    const char* scene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "L1", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
        {"type": "LevelManagerUnlocked", "Level": 1, "Image": "#Canvas/L1/Lock"}],
       "children": [{"name": "Lock", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "L3", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
        {"type": "LevelManagerUnlocked", "Level": 3, "Image": "#Canvas/L3/Lock"}],
       "children": [{"name": "Lock", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})";
    // A stored release counts only once a ButtonSettings has read it.
    eng::Prefs::setInt("Level", 5);
    // The first and last rows also guard against the stored 5: if the preference counted here, L3
    // would be open in both.
    struct Row {
        int released;
        bool l1, l3;
    } rows[] = {{1, true, false}, {3, true, true}, {2, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.released);
        game::ButtonSettings::releasedLevelStatic = r.released;
        ASSERT_EQ(loadSceneText(scene).errors, 0);
        stepFrames(1);
        EXPECT_EQ(get<eng::Button>("Canvas/L1").interactable, r.l1);
        EXPECT_EQ(get<eng::Button>("Canvas/L3").interactable, r.l3);
        // The lock picture is hidden by disabling its Image, not its object, so get() still
        // reaches it when the level is open.
        EXPECT_EQ(get<eng::Image>("Canvas/L3/Lock").enabled(), !r.l3);
    }
}

TEST_F(FixedLevelButtonsTest, ModeButtonStoresItsLevelAndLockFlagsAreSeededOnce) {
    // ModeNumber 1 picks the second entry of the LoadingManager's list, "Mode", so that scene has
    // to be registered before the button can load it.
    scenes().addScene("Mode", test::json(R"({"objects": []})"));
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["Menu", "Mode"]}]},
      {"name": "Button", "components": [{"type": "LevelButton", "LevelNumber": 7, "ModeNumber": 1}]},
      {"name": "Seed", "components": [{"type": "LockLevel"}]}]})")
                  .errors,
              0);
    // Written after the scene is loaded but before its first frame, so the value is in place when
    // LockLevel seeds its flags in that frame.
    eng::Prefs::setInt("level1:3", 1);
    stepFrames(1);
    // Seeded: level1:2 only; the stored level1:3 stays.
    EXPECT_EQ(eng::Prefs::getInt("level1:2", -1), 0);
    EXPECT_EQ(eng::Prefs::getInt("level1:3", -1), 1);
    EXPECT_FALSE(eng::Prefs::hasKey("level1:1"));
    ASSERT_TRUE(eng::invokeMethod(*find("Button"), "LevelButton", "LoadLevel", {}));
    // The level number is already stored when the call returns, before any frame has run to switch
    // scenes.
    EXPECT_EQ(eng::Prefs::getInt("LevelNumber", -1), 7);
    // The scene change takes some frames, so time must pass before the active scene is checked.
    stepSeconds(1);
    EXPECT_EQ(scenes().activeSceneName(), "Mode");
}

}  // namespace
