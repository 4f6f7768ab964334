// The level's touch-layout switcher with the stored "TouchLayout".
#include <gtest/gtest.h>

#include "persistence/save_files.h"
#include "support/engine_fixture.h"

namespace {

// The groups are numbered 0, 5 and 3 in list order, so picking by position instead of by number
// would fail.
constexpr const char* kScene = R"({"objects": [
  {"name": "Tilt"}, {"name": "Wheel"}, {"name": "Buttons"},
  {"name": "Switcher", "components": [{"type": "TouchLayout", "buttonsLayouts": [
     {"Object": "#Tilt", "Number": 0}, {"Object": "#Wheel", "Number": 5},
     {"Object": "#Buttons", "Number": 3}]}]}
]})";

class TouchLayoutTest : public test::EngineFixture {};

TEST_F(TouchLayoutTest, ShowsOnlyTheStoredLayoutsGroup) {
    // With nothing stored the layout counts as 0, which shows Tilt. Number 9 belongs to no group,
    // so all three are hidden.
    struct Row {
        int stored;  // −1: nothing stored
        bool tilt, wheel, buttons;
    } rows[] = {{-1, true, false, false},
                {0, true, false, false},
                {5, false, true, false},
                {3, false, false, true},
                {9, false, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // Clears the file of the row before, so that −1 really means nothing stored.
        std::filesystem::remove(dataDir() / "TouchLayout");
        if (r.stored >= 0) game::SaveFiles::saveInt("TouchLayout", r.stored);
        ASSERT_EQ(loadSceneText(kScene).errors, 0);
        stepFrames(1);
        // A hidden group is not returned by find(), so a null result stands for "not shown".
        EXPECT_EQ(find("Tilt") != nullptr, r.tilt);
        EXPECT_EQ(find("Wheel") != nullptr, r.wheel);
        EXPECT_EQ(find("Buttons") != nullptr, r.buttons);
    }
}

}  // namespace
