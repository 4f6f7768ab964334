// Keys and the game pad on the menus: moving between controls, pressing, sliders, back,
// and nothing moving while a name is typed.
#include <gtest/gtest.h>

#include "menus/menu_navigator.h"
#include "menus/menu_screens.h"
#include "platform/input/scripted_input.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/slider.h"
#include "support/ui_fixture.h"

namespace {

// Drives the shipped main menu with scripted axes and buttons, then asks MenuNavigator which
// control is selected and MenuScreens which screen is shown. SetUp loads the scene and waits a
// second so that it has settled before the first key. tap() and press() each take two frames, one
// held and one released, so that repeated calls count as separate presses. The first direction
// only makes a selection, so a test spends one tap before it moves or selects by hand.
class MenuNavigatorTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        loadAssetScene("MainMenu");
        stepSeconds(1);
    }
    game::MenuNavigator& nav() { return get<game::MenuNavigator>("Canvas/Screens"); }
    std::string selected() {
        auto* s = nav().selected();
        return s ? s->gameObject().path() : "";
    }
    /// A tap of a direction: held for a frame, then released.
    void tap(const char* axis, float value) {
        // The temporary object can go at once, because the value it sets stays in the engine until
        // it is set again.
        eng::ScriptedInput(engine()).setAxisRaw(axis, value);
        stepFrames(1);
        eng::ScriptedInput(engine()).setAxisRaw(axis, 0);
        stepFrames(1);
    }
    void press(const char* button) {
        eng::ScriptedInput(engine()).buttonDown(button);
        stepFrames(1);
        eng::ScriptedInput(engine()).buttonUp(button);
        stepFrames(1);
    }
    std::string shown() {
        auto* s = get<game::MenuScreens>("Canvas/Screens").current();
        return s ? s->name() : "";
    }
};

TEST_F(MenuNavigatorTest, DirectionsMoveToTheNeighbourThatWayAndSubmitPresses) {
    const std::string menu = "Canvas/Safe/Main/Left/Menu/";
    // The first direction selects the start button and shows the frame.
    tap("UIVertical", -1);
    EXPECT_EQ(selected(), "Canvas/Safe/Main/Left/Continue");
    EXPECT_NE(find("Canvas/Highlight"), nullptr);
    // The steps go round a grid of two columns, Levels and Garage above Settings and Profile, and
    // end on Continue, where the taps after the loop start.
    struct Step {
        const char* axis;
        float value;
        std::string expected;
    } steps[] = {{"UIVertical", -1, menu + "Levels"},  {"UIHorizontal", 1, menu + "Garage"},
                 {"UIVertical", -1, menu + "Profile"}, {"UIHorizontal", -1, menu + "Settings"},
                 {"UIVertical", 1, menu + "Levels"},   {"UIVertical", 1, "Canvas/Safe/Main/Left/Continue"}};
    for (const Step& s : steps) {
        tap(s.axis, s.value);
        EXPECT_EQ(selected(), s.expected);
    }
    tap("UIVertical", -1);
    tap("UIVertical", -1);
    tap("UIHorizontal", 1);  // Settings → Profile ("Name & plate")
    EXPECT_EQ(selected(), menu + "Profile");
    press("Submit");
    EXPECT_EQ(shown(), "Profile");
    // Lets the entrance of the profile screen finish before Cancel is pressed.
    stepSeconds(0.6);
    press("Cancel");
    EXPECT_EQ(shown(), "Main");
    // The mouse moving hides the frame; keys bring it back.
    eng::ScriptedInput(engine()).mouseMove({300, 300});
    stepFrames(2);
    EXPECT_EQ(find("Canvas/Highlight"), nullptr);
}

TEST_F(MenuNavigatorTest, SliderTakesLeftAndRightAndTheArrowsStepTheSettings) {
    get<game::MenuScreens>("Canvas/Screens").Show(&find("Canvas/Safe")->transform().find("Settings")->gameObject());
    stepSeconds(0.6);
    const std::string rows = "Canvas/Safe/Settings/Card/Rows/";
    auto* quality = find(rows + "Quality/Control/Next")->getComponent<eng::Selectable>();
    tap("UIVertical", -1);  // first press selects
    // Jumps straight to the arrow, so the test does not depend on how many taps lead there.
    nav().select(quality);
    press("Submit");
    EXPECT_EQ(eng::Prefs::getInt("CurrentQualityLevel", -1), 4);  // the right arrow raises
    tap("UIVertical", -1);
    tap("UIVertical", -1);
    // Stops the test if the selection is elsewhere, since the next tap would then move the
    // selection or change another control.
    ASSERT_EQ(selected(), rows + "Sound/Control/Slider");
    auto& slider = get<eng::Slider>(rows + "Sound/Control/Slider");
    const float before = slider.value;
    tap("UIHorizontal", -1);
    // The full step of 4 fits only if the slider starts at −36 or higher, as its range ends at
    // −40.
    EXPECT_NEAR(slider.value, before - 4, 1e-3);  // a tenth of −40…0 dB
    EXPECT_EQ(selected(), rows + "Sound/Control/Slider");
    // The fallback of 99 lies outside the slider's range, so a volume that was never saved cannot
    // pass.
    EXPECT_FLOAT_EQ(eng::Prefs::getFloat("SoundVolume", 99), slider.value);
}

TEST_F(MenuNavigatorTest, TypingANameMovesNothing) {
    get<game::MenuScreens>("Canvas/Screens").Show(&find("Canvas/Safe")->transform().find("Profile")->gameObject());
    stepSeconds(0.6);
    tap("UIVertical", -1);
    nav().select(find("Canvas/Safe/Profile/Name/Field")->getComponent<eng::Selectable>());
    press("Submit");  // starts editing
    // Without focus in the field, the checks below would test ordinary navigation instead of
    // typing.
    ASSERT_NE(events().focused(), nullptr);
    tap("UIHorizontal", 1);
    // While the name is being edited, Cancel does not go back a screen, so Profile must still be
    // shown.
    press("Cancel");
    EXPECT_EQ(selected(), "Canvas/Safe/Profile/Name/Field");
    EXPECT_EQ(shown(), "Profile");
}

}  // namespace
