// The settings screen's touch-layout choice and steering sensitivity.
#include <gtest/gtest.h>

#include "menus/touch_layout_changer.h"
#include "persistence/save_files.h"
#include "platform/ui/image.h"
#include "support/ui_fixture.h"

namespace {

// The numbers 0, 1 and 5 belong to the selectors and are not list positions: Wheel is third but
// answers to 5. "Senstivity" is spelled this way in the field, the method and the save key alike,
// so correcting it in one place would break the link.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Tilt", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Buttons", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Wheel", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Sensitivity", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": 0.25, "maxValue": 1.5,
       "onValueChanged": [{"target": "#Canvas/Changer", "component": "TouchLayoutChanger", "method": "SetSenstivity", "dynamic": true}]}]},
    {"name": "Changer", "components": [{"type": "TouchLayoutChanger", "SelectionColor": [1, 0.5, 0, 1],
       "SenstivitySlider": "#Canvas/Sensitivity", "settingsTouchButtons": [
         {"Number": 0, "Button": "#Canvas/Tilt"}, {"Number": 1, "Button": "#Canvas/Buttons"},
         {"Number": 5, "Button": "#Canvas/Wheel"}]}]}]}]})";

class TouchLayoutChangerTest : public test::UiFixture {
  protected:
    game::TouchLayoutChanger& changer() { return get<game::TouchLayoutChanger>("Canvas/Changer"); }
    // One letter for each selector in the order Tilt, Buttons, Wheel. S means exactly the scene's
    // SelectionColor and w means anything else, so "wwS" says that only Wheel is selected.
    std::string tints() {
        std::string out;
        for (const char* n : {"Canvas/Tilt", "Canvas/Buttons", "Canvas/Wheel"})
            out += get<eng::Image>(n).color == eng::Color{1, 0.5f, 0, 1} ? 'S' : 'w';
        return out;
    }
};

TEST_F(TouchLayoutChangerTest, TheStoredLayoutIsTintedAndTheSensitivityShown) {
    // With nothing stored the layout is 0 and the sensitivity 0.75. Layout 3 is kept in
    // touchLayout as stored even though no selector matches it.
    struct Row {
        int stored;  // −1: fresh install
        float sensitivity;  // < 0: none stored
        const char* tints;
        int touchLayout;
        float slider;
    } rows[] = {{-1, -1, "Sww", 0, 0.75f},
                {5, 1.2f, "wwS", 5, 1.2f},
                {1, 0.3f, "wSw", 1, 0.3f},
                // A number no selector has: every selector white.
                {3, -1, "www", 3, 0.75f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // Files from the row before would otherwise stand in for "nothing stored". Removing a file
        // that does not exist is no error, so the first row needs no special case.
        for (const char* f : {"TouchLayout", "Senstivity"}) std::filesystem::remove(dataDir() / f);
        if (r.stored >= 0) game::SaveFiles::saveInt("TouchLayout", r.stored);
        if (r.sensitivity >= 0) game::SaveFiles::saveFloat("Senstivity", r.sensitivity);
        ASSERT_EQ(loadSceneText(kScene).errors, 0);
        stepFrames(1);
        EXPECT_EQ(tints(), r.tints);
        EXPECT_EQ(changer().touchLayout, r.touchLayout);
        EXPECT_FLOAT_EQ(get<eng::Slider>("Canvas/Sensitivity").value, r.slider);
        // Showing the stored value stores nothing.
        EXPECT_EQ(game::SaveFiles::exists("Senstivity"), r.sensitivity >= 0);
    }
}

TEST_F(TouchLayoutChangerTest, ChoicesAreStoredAndTheChangedFlagWrittenWhileItWasUnset) {
    ASSERT_EQ(loadSceneText(kScene).errors, 0);
    stepFrames(1);
    changer().ChangeTouchLayout(5);
    EXPECT_EQ(tints(), "wwS");
    EXPECT_EQ(game::SaveFiles::loadInt("TouchLayout", -1), 5);
    EXPECT_TRUE(game::SaveFiles::loadBool("TouchLayoutChanged"));
    // The field keeps its loaded value, so a second choice writes the flag again.
    std::filesystem::remove(dataDir() / "TouchLayoutChanged");
    // The flag file was just deleted, so finding it again below proves that this call wrote it.
    changer().ChangeTouchLayout(1);
    EXPECT_EQ(tints(), "wSw");
    EXPECT_FALSE(changer().touchLayoutChanged);
    EXPECT_TRUE(game::SaveFiles::exists("TouchLayoutChanged"));

    // Opened with the flag set: choosing does not write it.
    ASSERT_EQ(loadSceneText(kScene).errors, 0);
    stepFrames(1);
    // The flag was still on disk when the scene loaded, so the component holds it as true. It is
    // deleted only after that, so any write by the next choice would show up as a new file.
    std::filesystem::remove(dataDir() / "TouchLayoutChanged");
    changer().ChangeTouchLayout(0);
    EXPECT_FALSE(game::SaveFiles::exists("TouchLayoutChanged"));

    // The slider's event leads to SetSenstivity, which must update both the field and the save
    // file.
    get<eng::Slider>("Canvas/Sensitivity").setValue(1.1f);
    EXPECT_FLOAT_EQ(changer().Senstivity, 1.1f);
    EXPECT_FLOAT_EQ(game::SaveFiles::loadFloat("Senstivity"), 1.1f);
}

}  // namespace
