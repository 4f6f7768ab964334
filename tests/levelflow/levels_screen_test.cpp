// The paged level list with the real button template: captions, pictures, host scenes,
// locks and the pulse against the stored "Level", and the page controls.
#include <gtest/gtest.h>

#include "levelflow/level_loader_button.h"
#include "levelflow/levels_screen.h"
#include "menus/button_animate.h"
#include "menus/button_manager.h"
#include "persistence/save_files.h"
#include "support/ui_fixture.h"

namespace {

// Twelve cards fit the grid as four columns of 300 and three rows of 196, which is 1200 by 588
// within 1400 by 700. In the Level list, index 1 is HostA and index 2 is HostB.
std::string scene(int levels, int perPage) {
    return R"({"objects": [
  {"name": "Loading", "components": [{"type": "LoadingManager", "Level": ["Menu", "HostA", "HostB"]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Grid", "components": [{"type": "RectTransform", "sizeDelta": [1400, 700]},
      {"type": "GridLayoutGroup", "cellSize": [300, 196], "constraint": "FixedColumnCount", "constraintCount": 4}]},
    {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Previous", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Page", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Levels", "components": [{"type": "LevelsScreen", "ButtonsNumber": )" +
           std::to_string(perPage) + R"(, "LevelsNumber": )" + std::to_string(levels) + R"(,
       "ButtonTemplate": "Menus/LevelButton", "ButtonsHolder": "#Canvas/Grid", "loadingManager": "#Loading",
       "NextButton": "#Canvas/Next", "PreviousButton": "#Canvas/Previous", "ScreensText": "#Canvas/Page"}]}]}]})";
}

class LevelsScreenTest : public test::UiFixture {
  protected:
    game::LevelsScreen& screen() { return get<game::LevelsScreen>("Canvas/Levels"); }
    // The values are copied out of the components, so a snapshot stays usable after a page change
    // has destroyed the buttons it was taken from.
    struct Shown {
        std::string caption;
        bool open;
        bool pulses;
        int sceneNumber;
        bool padlock;  ///< the card's lock flag shows
    };
    std::vector<Shown> shown() {
        std::vector<Shown> out;
        for (auto& b : screen().Buttons) {
            // Entries that are empty or already on their way out are skipped, so the snapshot
            // describes the current page only.
            if (!b || b->isBeingDestroyed()) continue;
            auto* parts = b->getComponent<game::ButtonManager>();
            out.push_back({parts->text->text, parts->button->interactable,
                           b->getComponent<game::ButtonAnimate>()->CustomAnimation,
                           b->getComponent<game::LevelLoaderButton>()->sceneNumber,
                           b->transform().find("Lock")->gameObject().activeSelf()});
        }
        return out;
    }
};

TEST_F(LevelsScreenTest, PagesShowTheirCaptionsHostScenesAndPageIndicator) {
    // The stored value is a zero-based index, so 47 opens all 48 levels and no caption is replaced
    // by "Locked".
    game::SaveFiles::saveInt("Level", 47);  // everything open: only the page layout counts
    ASSERT_EQ(loadSceneText(scene(48, 12)).errors, 0);
    stepFrames(1);
    struct Row {
        int page;
        int firstCaption;
        int sceneNumber;
        const char* indicator;
        bool previous, next;
    } rows[] = {{0, 1, 1, "1 / 4", false, true},
                {1, 13, 1, "2 / 4", true, true},
                {2, 25, 2, "3 / 4", true, true},
                {3, 37, 2, "4 / 4", true, false}};
    int page = 0;
    // The page is carried from row to row and only the missing steps are made, so the rows must
    // stay in ascending order.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        while (page < r.page) screen().ChangeScreen(true), ++page;
        // The frame lets the buttons of the previous page finish being destroyed before the new
        // ones are read.
        stepFrames(1);
        const auto buttons = shown();
        ASSERT_EQ(buttons.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(buttons[size_t(i)].caption, "Level " + std::to_string(r.firstCaption + i));
            // Positions 0 to 23 belong to host scene 1 and 24 to 47 to host scene 2, so the change
            // falls exactly between the second and third page.
            EXPECT_EQ(buttons[size_t(i)].sceneNumber, r.sceneNumber);
        }
        // The field holds the number of levels before the page: 24 on the third page, whose first
        // caption is therefore 25.
        EXPECT_EQ(screen().AllowedLevelsNumber, r.page * 12);
        EXPECT_EQ(get<eng::Text>("Canvas/Page").text, r.indicator);
        EXPECT_EQ(get<eng::Button>("Canvas/Previous").interactable, r.previous);
        EXPECT_EQ(get<eng::Button>("Canvas/Next").interactable, r.next);
    }
    // The old page's buttons are gone, not hidden under the new ones.
    EXPECT_EQ(find("Canvas/Grid")->transform().children().size(), 12u);
}

// A stored n opens the captions up to n + 1 and pulses that last one: 5 opens six levels and
// pulses "Level 6". With 12 stored the pulse belongs to "Level 13" on the next page, so the first
// page has none.
TEST_F(LevelsScreenTest, OpenLockedAndPulsingFollowTheStoredLevel) {
    // With no file the screen behaves as if 1 were stored, which differs from a stored 0: two
    // levels are open instead of one.
    struct Row {
        int stored;  // −1: nothing stored
        int lastOpenCaption;
        int pulsingCaption;  // 0: none on the first page
    } rows[] = {{-1, 2, 2}, {0, 1, 1}, {5, 6, 6}, {11, 12, 12}, {12, 12, 0},
                // Past the last level (all finished): everything open, the last one marked.
                {60, 12, 0}};
    // The row with 60 has to stay last, because the checks after the loop go on with the scene and
    // the progress it leaves behind.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // The save file outlives the reload of the scene, so it is removed to give the "nothing
        // stored" case a true start.
        std::filesystem::remove(dataDir() / "Level");
        if (r.stored >= 0) game::SaveFiles::saveInt("Level", r.stored);
        ASSERT_EQ(loadSceneText(scene(48, 12)).errors, 0);
        stepFrames(1);
        const auto buttons = shown();
        ASSERT_EQ(buttons.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            const int caption = i + 1;
            const bool open = caption <= r.lastOpenCaption;
            EXPECT_EQ(buttons[size_t(i)].open, open) << caption;
            EXPECT_EQ(buttons[size_t(i)].caption,
                      open ? "Level " + std::to_string(caption) : std::string("Locked"));
            EXPECT_EQ(buttons[size_t(i)].pulses, caption == r.pulsingCaption) << caption;
            EXPECT_EQ(buttons[size_t(i)].padlock, !open) << caption;
        }
    }
    // The last page with everything finished: level 48 is the one to play again.
    screen().ChangeScreen(true), screen().ChangeScreen(true), screen().ChangeScreen(true);
    // Three page changes lead from the first page to captions 37 to 48, whose last card must carry
    // the pulse although the stored 60 lies beyond the list.
    stepFrames(1);
    EXPECT_TRUE(shown().back().pulses);
    EXPECT_EQ(shown().back().caption, "Level 48");
    EXPECT_FALSE(shown().back().padlock);
}

TEST_F(LevelsScreenTest, PageCountIsTheWholeQuotientAndWorldNumberRaisesCaptionsOnly) {
    game::SaveFiles::saveInt("Level", 3);
    ASSERT_EQ(loadSceneText(scene(25, 12)).errors, 0);
    stepFrames(1);
    // 25 / 12 is cut to 2 pages, so the 25th level gets no page of its own.
    EXPECT_EQ(screen().screensNumber(), 2);
    EXPECT_EQ(get<eng::Text>("Canvas/Page").text, "1 / 2");

    screen().ChangeWorldNumber(1);
    stepFrames(1);
    EXPECT_EQ(shown().front().caption, "Level 1");  // applies at the next page change
    // Going forward and back again builds the first page anew, which is when the changed world
    // number reaches the captions.
    screen().ChangeScreen(true);
    screen().ChangeScreen(false);
    stepFrames(1);
    const auto buttons = shown();
    // Captions move by 24; locks, the pulse and the host scene follow the positions.
    EXPECT_EQ(buttons[0].caption, "Level 25");
    EXPECT_EQ(buttons[3].caption, "Level 28");
    // The stored 3 still means the fourth position, now captioned "Level 28". The fifth is locked,
    // and the first keeps host scene 1 although its caption reads 25.
    EXPECT_TRUE(buttons[3].pulses);
    EXPECT_EQ(buttons[4].caption, "Locked");
    EXPECT_EQ(buttons[0].sceneNumber, 1);
}

TEST_F(LevelsScreenTest, MissingLevelPictureHidesThePictureInsteadOfAWhiteBox) {
    // Levels 49 to 60 have no pictures.
    ASSERT_EQ(loadSceneText(scene(60, 12)).errors, 0);
    stepFrames(1);
    // 60 levels make five pages, so four steps reach the last one with levels 49 to 60.
    for (int i = 0; i < 4; ++i) screen().ChangeScreen(true);
    stepFrames(1);
    // Without this check an empty list would let the loop below pass without testing a single
    // button.
    ASSERT_EQ(screen().Buttons.size(), 12u);
    for (auto& b : screen().Buttons) {
        auto* parts = b->getComponent<game::ButtonManager>();
        EXPECT_FALSE(parts->image->enabled()) << b->name();
        EXPECT_EQ(parts->image->sprite, nullptr) << b->name();
    }
    EXPECT_EQ(logs().count(eng::log::Level::Error, ""), 0);
}

// Nothing is stored, so by default the first two levels are open: "Level 2" can be pressed and
// "Level 5" cannot.
TEST_F(LevelsScreenTest, PressingAnOpenButtonLoadsItsLevelAndALockedOneNothing) {
    scenes().addScene("HostA", test::json(R"({"objects": []})"));
    ASSERT_EQ(loadSceneText(scene(48, 12)).errors, 0);
    stepFrames(2);
    // The button is found by its object name, which keeps the level number even while the caption
    // reads "Locked". The click goes through the screen position, so the card must have its size
    // before its centre is used.
    auto press = [&](const std::string& name) {
        stepSeconds(0.5);  // the entrance has grown the button
        click(1, screenRect("Canvas/Grid/" + name).center());
    };
    press("Level 5");  // locked with the default progress
    stepFrames(3);
    EXPECT_FALSE(game::SaveFiles::exists("LoadedLevel"));
    EXPECT_EQ(scenes().activeSceneName(), "TestScene");

    press("Level 2");
    // "Level 2" is stored as index 1, directly after the press and before the host scene is given
    // time to load.
    EXPECT_EQ(game::SaveFiles::loadInt("LoadedLevel", -1), 1);
    EXPECT_TRUE(game::SaveFiles::loadBool("LoadedLevelMainMenu"));
    stepSeconds(1);
    EXPECT_EQ(scenes().activeSceneName(), "HostA");
}

}  // namespace
