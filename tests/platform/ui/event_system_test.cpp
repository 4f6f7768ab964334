// Pointer routing through the headless event system: the topmost element takes the
// pointer, disabled controls still block, every finger is its own pointer, and a press
// dragged off a control and released there does not click it.
#include "platform/ui/event_system.h"

#include <gmock/gmock.h>

#include "platform/data/reflect.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "support/ui_fixture.h"

namespace {

using eng::Vec2;
using ::testing::ElementsAre;

// Records the bound calls it receives, in order.
class UiCallRecorder final : public eng::Component {
  public:
    void Hit(std::string what) { calls.push_back(std::move(what)); }
    std::vector<std::string> calls;
};
REFLECT_FIELDS(UiCallRecorder)
REFLECT_METHODS(UiCallRecorder, Hit)

std::string button(const char* name, const char* rect, const char* extra = "") {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", )" +
           rect +
           R"(}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#Recorder", "component": "UiCallRecorder",
           "method": "Hit", "arg": ")" +
           name + R"("}])" + extra + "}]}";
}
std::string pedal(const char* name, const char* rect) {
    auto call = [&](const char* what) {
        return std::string(
                   R"([{"target": "#Recorder", "component": "UiCallRecorder", "method": "Hit", "arg": ")") +
               name + what + R"("}])";
    };
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", )" +
           rect +
           R"(}, {"type": "Image"}, {"type": "EventTrigger", "triggers": [{"eventID": "PointerDown", "callback": )" +
           call("Down") + R"(}, {"eventID": "PointerUp", "callback": )" + call("Up") + "}]}]}";
}

// Canvas centre is (960, 540) on the 1920×1080 screen at scale 1.
class EventSystemTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        const std::string scene =
            R"({"objects": [{"name": "Recorder", "components": [{"type": "UiCallRecorder"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            button("Back", R"("sizeDelta": [400, 400])") + "," +
            button("Front", R"("anchoredPosition": [100, 0], "sizeDelta": [200, 200])") + "," +
            R"({"name": "Label", "components": [{"type": "RectTransform", "anchoredPosition": [100, 0],
                                      "sizeDelta": [200, 50]}, {"type": "Text", "text": "over", "raycastTarget": false}]},)" +
            button("Under", R"("anchoredPosition": [-600, 0], "sizeDelta": [300, 300])") + "," +
            button("Disabled", R"("anchoredPosition": [-600, 0], "sizeDelta": [200, 200])",
                   R"(, "interactable": false)") +
            "," + pedal("Gas", R"("anchoredPosition": [600, -300], "sizeDelta": [150, 150])") +
            "," + pedal("Brake", R"("anchoredPosition": [800, -300], "sizeDelta": [150, 150])") +
            "]}]}";
        ASSERT_EQ(loadSceneText(scene).errors, 0);
        stepFrames(1);
    }
    std::vector<std::string>& calls() { return get<UiCallRecorder>("Recorder").calls; }
    const Vec2 front{1100, 540}, backOnly{800, 540}, disabled{360, 540}, underOnly{240, 540};
    const Vec2 gas{1560, 240}, brake{1760, 240}, nowhere{100, 1000};
};

TEST_F(EventSystemTest, TopmostElementTakesThePointer) {
    click(eng::kMouseLeft, front);
    click(eng::kMouseLeft, backOnly);
    click(eng::kMouseLeft, {1100, 545});  // under the label, which lets pointers through
    click(eng::kMouseLeft, nowhere);
    EXPECT_THAT(calls(), ElementsAre("Front", "Back", "Front"));
    EXPECT_EQ(events().raycast(front), find("Canvas/Front"));
    EXPECT_EQ(events().raycast(nowhere), nullptr);
}

TEST_F(EventSystemTest, DisabledButtonBlocksWhatIsBehindIt) {
    click(eng::kMouseLeft, disabled);
    EXPECT_TRUE(calls().empty());
    click(eng::kMouseLeft, underOnly);
    EXPECT_THAT(calls(), ElementsAre("Under"));
    const auto& b = get<eng::Button>("Canvas/Disabled");
    EXPECT_EQ(b.currentState(), eng::SelectionState::Disabled);
    EXPECT_EQ(get<eng::Image>("Canvas/Disabled").tint(), b.colors.disabledColor);
    // Code cannot click it either, until it is interactable again.
    get<eng::Button>("Canvas/Disabled").press();
    EXPECT_EQ(calls().size(), 1u);
    get<eng::Button>("Canvas/Disabled").interactable = true;
    click(eng::kMouseLeft, disabled);
    EXPECT_THAT(calls(), ElementsAre("Under", "Disabled"));
}

TEST_F(EventSystemTest, EveryFingerIsItsOwnPointer) {
    events().pointerDown(0, gas);
    events().pointerDown(1, brake);
    stepFrames(1);
    EXPECT_THAT(calls(), ElementsAre("GasDown", "BrakeDown"));
    EXPECT_EQ(events().heldPointerCount(), 2);
    // The gas finger slides and lifts; the brake stays held.
    move(0, gas + Vec2(30, 0));
    up(0, gas + Vec2(30, 0));
    EXPECT_THAT(calls(), ElementsAre("GasDown", "BrakeDown", "GasUp"));
    EXPECT_EQ(events().heldPointerCount(), 1);
    EXPECT_EQ(events().pointer(0), nullptr);  // a lifted finger is gone
    move(5, gas);                             // nor do strays of unknown fingers count
    up(5, gas);
    EXPECT_EQ(events().pointer(5), nullptr);
    // The mouse works beside a held finger.
    click(eng::kMouseLeft, front);
    up(1, brake);
    EXPECT_THAT(calls(), ElementsAre("GasDown", "BrakeDown", "GasUp", "Front", "BrakeUp"));
}

TEST_F(EventSystemTest, ASecondPressWithoutAReleaseIsIgnored) {
    // A finger reported down twice (a lost release event) presses once and releases once.
    down(0, gas);
    down(0, gas);
    up(0, gas);
    EXPECT_THAT(calls(), ElementsAre("GasDown", "GasUp"));
}

TEST_F(EventSystemTest, PressDraggedOffAndReleasedDoesNotClick) {
    auto& b = get<eng::Button>("Canvas/Front");
    down(0, front);
    EXPECT_EQ(b.currentState(), eng::SelectionState::Pressed);
    move(0, nowhere);
    EXPECT_EQ(b.currentState(), eng::SelectionState::Normal);  // held, but the finger is off it
    up(0, nowhere);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(b.isPressed());
    // Coming back before the release still clicks.
    down(0, front);
    move(0, nowhere);
    move(0, front);
    up(0, front);
    EXPECT_THAT(calls(), ElementsAre("Front"));
    // A press that starts elsewhere and is released over the button does not click it.
    down(0, backOnly);
    up(0, front);
    EXPECT_THAT(calls(), ElementsAre("Front"));
}

TEST_F(EventSystemTest, MouseHoverTintsAndClearsWhenLeaving) {
    auto& b = get<eng::Button>("Canvas/Front");
    auto& img = get<eng::Image>("Canvas/Front");
    events().mouseMove(front);
    stepFrames(1);
    EXPECT_EQ(b.currentState(), eng::SelectionState::Highlighted);
    EXPECT_EQ(img.tint(), b.colors.highlightedColor);
    down(eng::kMouseLeft, front);
    EXPECT_EQ(img.tint(), b.colors.pressedColor);
    up(eng::kMouseLeft, front);
    events().mouseMove(nowhere);
    stepFrames(1);
    EXPECT_EQ(img.tint(), b.colors.normalColor);
    // Hiding a hovered button forgets its hover.
    events().mouseMove(front);
    stepFrames(1);
    eng::GameObject* f = find("Canvas/Front");
    f->setActive(false);
    f->setActive(true);
    EXPECT_EQ(b.currentState(), eng::SelectionState::Normal);
}

TEST_F(EventSystemTest, EventDataCarriesPressPositionDeltaAndDrags) {
    struct Seen {
        eng::PointerEventType type;
        int id;
        Vec2 position, press, delta;
    };
    std::vector<Seen> seen;
    auto& trigger = get<eng::EventTrigger>("Canvas/Gas");
    for (auto t : {eng::PointerEventType::PointerDown, eng::PointerEventType::BeginDrag,
                   eng::PointerEventType::Drag, eng::PointerEventType::PointerUp,
                   eng::PointerEventType::EndDrag})
        trigger.add(t, [&seen, t](eng::PointerEventData& d) {
            seen.push_back({t, d.pointerId, d.position, d.pressPosition, d.delta});
            EXPECT_EQ(d.pressEventCamera.get(), nullptr);  // an overlay canvas
        });
    down(7, gas);
    move(7, gas + Vec2(2, 0));  // under the drag threshold: no drag yet
    move(7, gas + Vec2(12, 0));
    move(7, {1900, 1000});  // drags go on off the element
    up(7, {1900, 1000});
    using T = eng::PointerEventType;
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].type, T::PointerDown);
    EXPECT_EQ(seen[1].type, T::BeginDrag);
    EXPECT_EQ(seen[2].type, T::Drag);
    EXPECT_EQ(seen[2].delta, Vec2(10, 0));
    EXPECT_EQ(seen[3].type, T::Drag);
    EXPECT_EQ(seen[3].position, Vec2(1900, 1000));
    EXPECT_EQ(seen[4].type, T::PointerUp);
    EXPECT_EQ(seen[5].type, T::EndDrag);
    for (auto& s : seen) {
        EXPECT_EQ(s.id, 7);
        EXPECT_EQ(s.press, gas);
    }
}

TEST_F(EventSystemTest, HandlerOnAParentTakesEventsOfItsChildren) {
    // A label inside a button that is itself a raycast target still clicks the button.
    loadSceneText(R"({"objects": [{"name": "Recorder", "components": [{"type": "UiCallRecorder"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "#Recorder", "component": "UiCallRecorder", "method": "Hit", "arg": "B"}]}],
          "children": [{"name": "Caption", "components": [{"type": "RectTransform", "sizeDelta": [200, 40]},
                       {"type": "Text", "text": "Go"}]}]}]}]})");
    click(0, {960, 540});
    EXPECT_THAT(calls(), ElementsAre("B"));
    EXPECT_EQ(events().raycast({960, 540}), find("Canvas/B/Caption"));
}

TEST_F(EventSystemTest, EnterGoesOutermostFirstAndOnlyToWhatThePointerNewlyCovers) {
    // Three nested panels; each notes its enter and exit. Only the innermost is a target.
    auto panel = [](const char* name, int size, const char* graphic, const std::string& inner) {
        auto note = [&](const char* what) {
            return std::string(R"([{"target": "#Recorder", "component": "UiCallRecorder", "method": "Hit", "arg": ")") +
                   name + what + R"("}])";
        };
        return std::string(R"({"name": ")") + name +
               R"(", "components": [{"type": "RectTransform", "sizeDelta": [)" + std::to_string(size) +
               ", " + std::to_string(size) + "]}" + graphic +
               R"(, {"type": "EventTrigger", "triggers": [{"eventID": "PointerEnter", "callback": )" +
               note(" in") + R"(}, {"eventID": "PointerExit", "callback": )" + note(" out") + "}]}]" +
               (inner.empty() ? "" : R"(, "children": [)" + inner + "]") + "}";
    };
    const std::string inner = panel("Inner", 100, R"(, {"type": "Image"})", "");
    const std::string middle = panel("Middle", 300, R"(, {"type": "Image"})", inner);
    const std::string outer = panel("Outer", 600, "", middle);
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "Recorder", "components": [{"type": "UiCallRecorder"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + outer + "]}]}").errors, 0);
    stepFrames(1);
    auto hover = [&](Vec2 p) {
        events().mouseMove(p);
        stepFrames(1);
    };
    hover({960, 540});  // from nowhere straight onto the innermost
    EXPECT_THAT(calls(), ElementsAre("Outer in", "Middle in", "Inner in"));
    calls().clear();
    hover({1060, 540});  // off the inner, still on the middle
    EXPECT_THAT(calls(), ElementsAre("Inner out"));
    calls().clear();
    hover({960, 540});
    EXPECT_THAT(calls(), ElementsAre("Inner in"));
    calls().clear();
    hover({100, 1000});
    EXPECT_THAT(calls(), ::testing::UnorderedElementsAre("Inner out", "Middle out", "Outer out"));
}

TEST_F(EventSystemTest, CanvasGroupThatDoesNotBlockLetsPointersThrough) {
    find("Canvas/Front")->addComponent<eng::CanvasGroup>().blocksRaycasts = false;
    click(0, front);
    EXPECT_THAT(calls(), ElementsAre("Back"));
    auto& g = *find("Canvas/Front")->getComponent<eng::CanvasGroup>();
    g.blocksRaycasts = true;
    g.interactable = false;
    click(0, front);
    EXPECT_THAT(calls(), ElementsAre("Back"));  // blocked, but not clickable
}

TEST_F(EventSystemTest, FingersAndMouseOfTheInputFacilityReachTheInterface) {
    eng::ScriptedInput in(engine());
    in.touchBegin(0, gas);
    stepFrames(1);
    in.touchBegin(1, brake);
    in.touchMove(0, gas + Vec2(5, 5));
    stepFrames(1);
    EXPECT_THAT(calls(), ElementsAre("GasDown", "BrakeDown"));
    EXPECT_EQ(events().heldPointerCount(), 2);
    in.touchEnd(0);
    in.mouseMove(front).mouseButtonDown(0);
    stepFrames(1);
    in.mouseButtonUp(0);
    stepFrames(1);
    EXPECT_THAT(calls(), ElementsAre("GasDown", "BrakeDown", "GasUp", "Front"));
    // A tap that begins and ends between two frames still presses and releases.
    in.touchEnd(1);
    stepFrames(1);
    in.touchBegin(2, gas).touchEnd(2);
    stepFrames(2);
    EXPECT_THAT(calls(), ElementsAre("GasDown", "BrakeDown", "GasUp", "Front", "BrakeUp", "GasDown",
                                     "GasUp"));
    EXPECT_EQ(events().heldPointerCount(), 0);
    // The mouse hovers where the input facility says it is.
    EXPECT_EQ(get<eng::Button>("Canvas/Front").currentState(), eng::SelectionState::Highlighted);
}

}  // namespace
