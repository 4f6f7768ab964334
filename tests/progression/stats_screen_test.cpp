// The statistics screen: one row per entry, in order, from the stored counters.
#include <gtest/gtest.h>

#include "persistence/save_files.h"
#include "progression/stats_info.h"
#include "progression/stats_screen.h"
#include "support/ui_fixture.h"

namespace {

// The data argument is pasted unquoted as the value of Data, so it must be a complete JSON array,
// "[]" included. Rows starts without children, so whatever the tests find under it was put there
// after loading.
std::string scene(const std::string& data) {
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Rows", "components": [{"type": "RectTransform"}]},
    {"name": "Stats", "components": [{"type": "StatsScreen", "RowTemplate": "Menus/StatsRow",
       "Parent": "#Canvas/Rows", "Data": )" +
           data + "}]}]}]}";
}

class StatsScreenTest : public test::UiFixture {
  protected:
    // Returns title and value pairs in child order. Each child of Rows must carry a StatsInfo with
    // Title and Text set, since they are dereferenced directly.
    std::vector<std::pair<std::string, std::string>> rows() {
        std::vector<std::pair<std::string, std::string>> out;
        for (eng::Transform* t : find("Canvas/Rows")->transform().children()) {
            auto* info = t->gameObject().getComponent<game::StatsInfo>();
            out.emplace_back(info->Title->text, info->Text->text);
        }
        return out;
    }
};

TEST_F(StatsScreenTest, RowsShowTheStoredCountersInListOrder) {
    // The stored name is "Stats" plus the row's Key, so Key "Crashes" shows the 3 saved here. The
    // saves come before the load because the rows read their counters when created.
    game::SaveFiles::saveInt("StatsLevelsPlayed", 12);
    game::SaveFiles::saveInt("StatsCrashes", 3);
    ASSERT_EQ(loadSceneText(scene(R"([{"Title": "Crashes", "Key": "Crashes"},
        {"Title": "Played", "Key": "LevelsPlayed"}, {"Title": "Finished", "Key": "LevelsFinished"}])"))
                  .errors,
              0);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // LevelsFinished was never saved, hence "0". The outer parentheses stop the macro from
    // splitting the braced list at its commas.
    EXPECT_EQ(rows(), (Rows{{"Crashes", "3"}, {"Played", "12"}, {"Finished", "0"}}));
    EXPECT_EQ(get<game::StatsScreen>("Canvas/Stats").InstanitiatedObjects.size(), 3u);

    // Read once per creation: a later count shows when the menu loads again.
    game::SaveFiles::saveInt("StatsCrashes", 4);
    stepFrames(2);
    EXPECT_EQ(rows()[0].second, "3");
}

TEST_F(StatsScreenTest, EmptyListMakesNoRowsAndABadKeyReadsZero) {
    ASSERT_EQ(loadSceneText(scene("[]")).errors, 0);
    EXPECT_TRUE(rows().empty());
    // A key that is not a file name is refused by the store and reads as never counted.
    ASSERT_EQ(loadSceneText(scene(R"([{"Title": "Odd", "Key": "/../etc"}])")).errors, 0);
    EXPECT_EQ(rows().front().second, "0");
}

TEST_F(StatsScreenTest, ShowingTheScreenAgainReplaysTheRowsEntrance) {
    ASSERT_EQ(loadSceneText(scene(R"([{"Title": "Played", "Key": "LevelsPlayed"}])")).errors, 0);
    // Lets the first entrance finish, so that a small scale later can only come from a replay.
    stepSeconds(1);
    ASSERT_EQ(find("Canvas/Rows")->transform().children().size(), 1u);
    eng::GameObject* row = &find("Canvas/Rows")->transform().children()[0]->gameObject();
    EXPECT_NEAR(row->transform().localScale().x, 1, 1e-4);
    eng::GameObject& stats = get<game::StatsScreen>("Canvas/Stats").gameObject();
    // The row hangs under Rows, not under Stats, so this toggle leaves the row's own active flag
    // alone.
    stats.setActive(false);
    stats.setActive(true);
    // No frame is stepped after the toggle, so the scale must already have dropped during it.
    EXPECT_LT(row->transform().localScale().x, 0.01f);
    stepSeconds(1);
    EXPECT_NEAR(row->transform().localScale().x, 1, 1e-4);
}

}  // namespace
