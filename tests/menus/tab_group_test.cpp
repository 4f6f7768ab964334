// Tabs, pages and screens: selection by sibling position, the three tints, the scene
// events of selection, and hovering the selected tab.
#include "menus/tab_group.h"

#include <gmock/gmock.h>

#include "menus/panel_group.h"
#include "menus/tab_button.h"
#include "platform/data/reflect.h"
#include "support/ui_fixture.h"

namespace {

// Records what the tabs' scene events send, in order of arrival, so that tests can check both
// which events fired and their sequence.
class TabEventLog final : public eng::Component {
  public:
    void Note(std::string s) { notes.push_back(std::move(s)); }
    std::vector<std::string> notes;
};
// The scene text refers to the component and to Note by name, so both must be registered here or
// the events could not find them.
REFLECT_FIELDS(TabEventLog)
REFLECT_METHODS(TabEventLog, Note)

// The idle tint is not white, the image default, so a tab never tinted shows up.
const eng::Color kIdle{0.8f, 0.8f, 0.6f, 1}, kHover{0.5f, 0.5f, 1, 1}, kActive{0, 1, 0, 1};

// The tabs are centred at x = −400, 0 and 400 and are 300 wide, which leaves gaps of 100 between
// them. Tab i reports "sel" or "desel" followed by its number.
std::string tab(int i) {
    const std::string n = std::to_string(i);
    return R"({"name": "Tab)" + n +
           R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(-400 + 400 * i) +
           R"(, 400], "sizeDelta": [300, 80]}, {"type": "Image"}, {"type": "TabButton",
           "tabGroup": "#Canvas/Tabs", "onTabSelected": [{"target": "#Log", "component": "TabEventLog", "method": "Note", "arg": "sel)" +
           n +
           R"("}], "onTabDeselected": [{"target": "#Log", "component": "TabEventLog", "method": "Note", "arg": "desel)" +
           n + R"("}]}]})";
}

class TabGroupTest : public test::UiFixture {
  protected:
    // The argument is spliced in behind the "Screens" list, so it must begin with a comma.
    // PanelIndex is 2 on purpose: it differs from the first tab's page, which makes the page
    // change on selection visible.
    void load(const char* tabButtonsList = "") {
        const std::string scene =
            R"({"objects": [{"name": "Log", "components": [{"type": "TabEventLog"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Tabs", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "TabGroup", "TabIdle": [0.8, 0.8, 0.6, 1], "TabHover": [0.5, 0.5, 1, 1], "TabActive": [0, 1, 0, 1],
               "panelGroup": "#Pages", "Screens": ["#S0", "#S1", "#S2"])" +
            std::string(tabButtonsList) + R"(}],
              "children": [)" +
            tab(0) + "," + tab(1) + "," + tab(2) + R"(]}]},
          {"name": "Pages", "components": [{"type": "PanelGroup", "Panels": ["#P0", "#P1", "#P2"], "PanelIndex": 2}]},
          {"name": "P0"}, {"name": "P1"}, {"name": "P2"}, {"name": "S0"}, {"name": "S1"}, {"name": "S2"}]})";
        ASSERT_EQ(loadSceneText(scene).errors, 0);
    }
    game::TabGroup& group() { return get<game::TabGroup>("Canvas/Tabs"); }
    eng::Color tint(int i) { return get<eng::Image>("Canvas/Tabs/Tab" + std::to_string(i)).color; }
    // Walks the root objects itself because it has to look at hidden ones too. A name that is not
    // a root object also gives false, so a false result depends on the name being spelled right.
    bool active(const std::string& name) {
        for (auto* root : engine().rootObjects())
            if (root->name() == name) return root->activeSelf();
        return false;
    }
    std::vector<std::string>& notes() { return get<TabEventLog>("Log").notes; }
    // The tabs' anchored positions as screen points, measured from the middle at (960, 540): tab 0
    // lies at 960 − 400 = 560 and each tab at 540 + 400 = 940.
    eng::Vec2 at(int i) { return {560.0f + 400 * i, 940}; }
};

TEST_F(TabGroupTest, PanelGroupShowsOnePageFromCreation) {
    load();
    // Checked without stepping a frame, since the page must be right as soon as the scene is
    // loaded.
    EXPECT_FALSE(active("P0"));
    EXPECT_TRUE(active("P2"));
    get<game::PanelGroup>("Pages").SetPageIndex(7);  // no such page: all hidden
    EXPECT_FALSE(active("P0") || active("P1") || active("P2"));
}

TEST_F(TabGroupTest, FirstTabIsSelectedBeforeTheFirstFrame) {
    load();
    stepFrames(1);
    EXPECT_EQ(group().SelectedTab.get(), &get<game::TabButton>("Canvas/Tabs/Tab0"));
    // The scene lists no tabs here, so the three entries come from the tabs subscribing
    // themselves.
    EXPECT_EQ(group().TabButtons.size(), 3u);
    // Nothing was selected before, so there is no "desel" entry.
    EXPECT_THAT(notes(), ::testing::ElementsAre("sel0"));
    EXPECT_EQ(tint(0), kActive);
    EXPECT_EQ(tint(1), kIdle) << "tabs that subscribe after the selection start idle";
    EXPECT_EQ(tint(2), kIdle);
    EXPECT_TRUE(active("P0") && active("S0"));
    // P2 was visible through PanelIndex 2 and must give way to the first tab's page.
    EXPECT_FALSE(active("P2") || active("S1"));
}

TEST_F(TabGroupTest, ClickingATabSelectsItsPagesAndTints) {
    load();
    stepFrames(1);
    click(0, at(2));
    EXPECT_EQ(group().SelectedTab.get(), &get<game::TabButton>("Canvas/Tabs/Tab2"));
    // The old tab is told first and the new one after it; ElementsAre checks this order as well as
    // the contents.
    EXPECT_THAT(notes(), ::testing::ElementsAre("sel0", "desel0", "sel2"));
    EXPECT_EQ(tint(2), kActive);
    EXPECT_EQ(tint(0), kIdle);
    EXPECT_TRUE(active("P2") && active("S2"));
    EXPECT_FALSE(active("P0") || active("S0") || active("S1"));
}

TEST_F(TabGroupTest, HoverTintsAnotherTabButNeverTheSelectedOne) {
    load();
    stepFrames(1);
    events().mouseMove(at(1));
    stepFrames(1);
    EXPECT_EQ(tint(1), kHover);
    events().mouseMove(at(0));  // onto the selected tab: the other goes idle, this stays active
    stepFrames(1);
    EXPECT_EQ(tint(0), kActive);
    EXPECT_EQ(tint(1), kIdle);
    events().mouseMove(at(2));
    stepFrames(1);
    EXPECT_EQ(tint(2), kHover);
    // The tabs cover y from 900 to 980, so this point is well clear of them.
    events().mouseMove({960, 100});  // off every tab
    stepFrames(1);
    EXPECT_EQ(tint(2), kIdle);
    EXPECT_EQ(tint(0), kActive);
    // Leaving a tab through the group resets the hover the same way.
    auto& tab1 = get<game::TabButton>("Canvas/Tabs/Tab1");
    group().OnTabEnter(&tab1);
    ASSERT_EQ(tint(1), kHover);
    group().OnTabExit(&tab1);
    EXPECT_EQ(tint(1), kIdle);
    EXPECT_EQ(tint(0), kActive);
}

TEST_F(TabGroupTest, PagesFollowTheTabsSiblingPositionNotItsListPlace) {
    // The designer listed the tabs backwards; the first entry is Tab2, at sibling 2.
    load(R"(, "TabButtons": ["#Canvas/Tabs/Tab2", "#Canvas/Tabs/Tab1", "#Canvas/Tabs/Tab0"])");
    stepFrames(1);
    // Tab2 is first in the list, so it is selected, but its page comes from its sibling position
    // 2. Going by the list place would show P0 instead.
    EXPECT_EQ(group().SelectedTab.get(), &get<game::TabButton>("Canvas/Tabs/Tab2"));
    EXPECT_TRUE(active("P2"));
    // Subscribing appended the tabs again after the designer's three.
    EXPECT_EQ(group().TabButtons.size(), 6u);
    group().OnTabSelected(&get<game::TabButton>("Canvas/Tabs/Tab1"));
    EXPECT_TRUE(active("P1") && active("S1"));
}

}  // namespace
