// Slider limits, whole numbers, the value-changed list and dragging along the slider.
#include "platform/ui/slider.h"

#include <gmock/gmock.h>

#include "platform/data/reflect.h"
#include "support/ui_fixture.h"

namespace {

// Keeps the values the slider sends, in order and with repeats, so a test can tell a missing call
// from a superfluous one. The scene finds Set by its name through the REFLECT lines below.
class SliderValueRecorder final : public eng::Component {
  public:
    void Set(float v) { values.push_back(v); }
    std::vector<float> values;
};
REFLECT_FIELDS(SliderValueRecorder)
REFLECT_METHODS(SliderValueRecorder, Set)

// A 400 px slider from x = 760 to 1160 at y = 540 with a fill and a handle.
class SliderTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The value of 7 lies outside -1 to 3 on purpose. Fill and Handle are given no anchors, as
        // the slider is to place them through fillRect and handleRect.
        ASSERT_EQ(
            loadSceneText(
                R"({"objects": [{"name": "Rec", "components": [{"type": "SliderValueRecorder"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "S", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
              {"type": "Slider", "minValue": -1, "maxValue": 3, "value": 7, "fillRect": "#Canvas/S/Area/Fill",
               "handleRect": "#Canvas/S/Area/Handle",
               "onValueChanged": [{"target": "#Rec", "component": "SliderValueRecorder", "method": "Set", "dynamic": true}]}],
              "children": [{"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
                "children": [{"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Image"}]},
                             {"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [20, 0]}, {"type": "Image"}]}]}]}]}]})")
                .errors,
            0);
        stepFrames(1);
    }
    eng::Slider& slider() { return get<eng::Slider>("Canvas/S"); }
    // Returns the recorder's own list, not a copy, so clear() on it drops what was recorded so
    // far.
    std::vector<float>& values() { return get<SliderValueRecorder>("Rec").values; }
};

TEST_F(SliderTest, ValueStaysWithinTheLimits) {
    EXPECT_EQ(slider().value, 3);  // the scene's 7 is held to the maximum
    struct Case {
        float set;
        bool whole;
        float expected;
    };
    // Whole numbers round to the nearest, so 1.6 gives 2 and -0.4 gives 0. Infinity is not treated
    // as a very large number: like NaN it falls to the minimum, while 99 is held to the maximum.
    for (Case c :
         {Case{-5, false, -1}, Case{1.25f, false, 1.25f}, Case{99, false, 3}, Case{1.6f, true, 2},
          Case{-0.4f, true, 0}, Case{NAN, false, -1}, Case{INFINITY, false, -1}}) {
        // Has to be set before setValue, which is the call whose rounding is checked.
        slider().wholeNumbers = c.whole;
        slider().setValue(c.set);
        EXPECT_FLOAT_EQ(slider().value, c.expected) << c.set;
    }
}

// The value starts at 3. Going to 1 is reported and the second 1 is not; 50 becomes 3 and is
// reported as 3, after which setting 3 changes nothing.
TEST_F(SliderTest, ValueChangedRunsOnlyOnChangeWithTheNewValue) {
    values().clear();
    slider().setValue(1);
    slider().setValue(1);
    slider().setValue(50);  // held to 3
    slider().setValue(3);
    slider().setValueWithoutNotify(0);
    EXPECT_THAT(values(), ::testing::ElementsAre(1, 3));
    EXPECT_FLOAT_EQ(slider().value, 0);
}

TEST_F(SliderTest, PressAndDragSetTheValueAndMoveFillAndHandle) {
    values().clear();
    down(0, {860, 540});  // a quarter along: -1 + 4 × 0.25 = 0
    EXPECT_NEAR(slider().value, 0, 1e-4);
    // (1060 - 760) / 400 = 0.75, so the value is -1 + 4 × 0.75 = 2. The 5 px step in y has no
    // effect.
    move(0, {1060, 545});  // three quarters
    EXPECT_NEAR(slider().value, 2, 1e-4);
    move(0, {2000, 900});  // past the end, off the slider: held at the maximum
    EXPECT_NEAR(slider().value, 3, 1e-4);
    up(0, {2000, 900});
    move(0, {760, 540});  // no longer held: nothing changes
    EXPECT_NEAR(slider().value, 3, 1e-4);
    EXPECT_THAT(values(), ::testing::ElementsAre(0, 2, 3));

    // This goes round setValue, so fill and handle have to take their places from the field
    // itself. (1 + 1) / 4 = 0.5 puts both the fill's end and the handle's centre at x = 960.
    slider().value = 1;  // half way, written straight into the field
    const auto fill = screenRect("Canvas/S/Area/Fill");
    const auto handle = screenRect("Canvas/S/Area/Handle");
    EXPECT_NEAR(fill.min.x, 760, 1e-3);
    EXPECT_NEAR(fill.max.x, 960, 1e-3);
    EXPECT_NEAR(handle.center().x, 960, 1e-3);
}

TEST_F(SliderTest, SecondFingerDoesNotTakeOverAndDisabledSliderIgnoresPointers) {
    down(0, {860, 540});
    // Were the second finger heard, its press would give 3 and its move 2.4; the value stays with
    // the first finger at 0.
    down(1, {1160, 540});
    move(1, {1100, 540});
    EXPECT_NEAR(slider().value, 0, 1e-4);
    up(0, {860, 540});
    up(1, {1100, 540});
    // Both fingers are up by now, so the press that follows is a new one, and it would set 3 on an
    // enabled slider.
    slider().interactable = false;
    down(0, {1160, 540});
    EXPECT_NEAR(slider().value, 0, 1e-4);
}

}  // namespace
